#include "tavlore_lib/image_inlining.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>

#include "tavlore_lib/paths.hpp"

namespace tavlore_lib {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 9> IMAGE_EXTENSIONS = {"png",  "jpg", "jpeg", "gif", "svg",
                                                              "webp", "bmp", "tif",  "tiff"};

bool has_image_extension(const fs::path& path) {
  const std::string extension = lower_extension(path);
  for (std::string_view known : IMAGE_EXTENSIONS) {
    if (extension == known) return true;
  }
  return false;
}

// Closes a descriptor when it goes.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The bytes of a regular file of at most MAX_INLINED_IMAGE_BYTES; nothing for anything else. The
// file is opened without blocking and checked after opening, so a pipe or device put in its place
// is neither waited on nor read.
std::optional<std::string> read_image_file(const fs::path& path) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(info.st_size) > MAX_INLINED_IMAGE_BYTES) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // the file shrank while being read
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> data_url_for(const std::string& url, const fs::path& base_dir) {
  if (url.starts_with("http://") || url.starts_with("https://") || url.starts_with("data:")) {
    return std::nullopt;
  }
  // Used verbatim: no percent-decoding, no scheme handling.
  const fs::path path = url.starts_with("/") ? fs::path(url) : base_dir / url;
  if (!has_image_extension(path)) return std::nullopt;
  std::optional<std::string> bytes = read_image_file(path);
  if (!bytes) return std::nullopt;
  return "data:" + std::string(mime_type_of(path)) + ";base64," + base64_encode(*bytes);
}

}  // namespace

void ImageConverter::visit_inline(velmora::Inline& inline_) {
  if (auto* image = std::get_if<velmora::Image>(&inline_)) {
    if (std::optional<std::string> url = data_url_for(image->target->url, base_dir_)) {
      image->target->url = std::move(*url);
    }
  }
  walk_inline(inline_);
}

std::string_view mime_type_of(const fs::path& path) {
  const std::string extension = lower_extension(path);
  if (extension.empty() || extension == "png") return "image/png";
  if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
  if (extension == "gif") return "image/gif";
  if (extension == "svg") return "image/svg+xml";
  if (extension == "webp") return "image/webp";
  return "application/octet-stream";
}

std::string base64_encode(std::string_view bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16 |
                                static_cast<std::uint8_t>(bytes[i + 1]) << 8 |
                                static_cast<std::uint8_t>(bytes[i + 2]);
    out += ALPHABET[group >> 18];
    out += ALPHABET[(group >> 12) & 63];
    out += ALPHABET[(group >> 6) & 63];
    out += ALPHABET[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = static_cast<std::uint8_t>(bytes[i]) << 16;
    if (rest == 2) group |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
    out += ALPHABET[group >> 18];
    out += ALPHABET[(group >> 12) & 63];
    out += rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace tavlore_lib
