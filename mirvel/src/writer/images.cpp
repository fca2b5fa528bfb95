#include "mirvel/writer/images.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <type_traits>
#include <utility>
#include <variant>

#include "mirvel/base64.hpp"
#include "mirvel/image_header.hpp"
#include "mirvel/telemetry/properties.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::run::Run;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t MAX_WIDTH = 560;
constexpr std::size_t READ_CHUNK = 1 << 16;

using velmora::ascii_lower;

std::string ascii_lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_lowered(text.substr(0, prefix.size())) == prefix;
}

std::string_view counter_of(std::string_view src, std::optional<ImageFailure> reason) {
  if (starts_with_ignoring_case(src, "http://") ||
      (src.size() > 7 && starts_with_ignoring_case(src, "https://"))) {
    return "e_images_remote";
  }
  if (starts_with_ignoring_case(src, "data:")) return "e_images_data";
  if (reason == ImageFailure::PermissionDenied) return "e_images_denied";
  if (reason == ImageFailure::NotFound) return "e_images_missing";
  return "e_images_unreadable";
}

ImageFailure failure_of(int error) {
  if (error == EACCES || error == EPERM) return ImageFailure::PermissionDenied;
  if (error == ENOENT || error == ENOTDIR) return ImageFailure::NotFound;
  return ImageFailure::Other;
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The bytes of a regular file of at most MAX_IMAGE_FILE_BYTES. Opening does
// not wait on a FIFO or a device, and neither is read: like folders and
// oversized files they fail as Other.
std::variant<Bytes, ImageFailure> read_image_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failure_of(errno);
  struct stat info {};
  Bytes bytes;
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uint64_t>(info.st_size) <= MAX_IMAGE_FILE_BYTES;
  if (ok) bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  // A file that grows while it is read stops at the cap plus one byte, which
  // fails the size test.
  while (ok) {
    const std::size_t old_size = bytes.size();
    bytes.resize(old_size + READ_CHUNK);
    const ssize_t n = ::read(fd, bytes.data() + old_size, READ_CHUNK);
    bytes.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || bytes.size() > MAX_IMAGE_FILE_BYTES) ok = false;
    if (n <= 0) break;
  }
  ::close(fd);
  if (!ok) return ImageFailure::Other;
  // The last chunk's room is given back: the picture keeps these bytes until
  // its block is written.
  bytes.shrink_to_fit();
  return bytes;
}

// The extension of the path among the type's texts (letter case ignored),
// otherwise the type's first text.
std::string_view extension_for(const std::string& path, image_header::ImageType type) {
  const auto texts = image_header::extensions(type);
  const std::string extension = std::filesystem::path(path).extension().string();
  if (extension.size() > 1) {
    const std::string lowered = ascii_lowered(std::string_view(extension).substr(1));
    for (std::string_view text : texts) {
      if (text == lowered) return text;
    }
  }
  return texts.front();
}

Run data_uri_image(const std::string& src, const velmora::Target& target, const std::string& alt) {
  const std::size_t comma = src.find(',');
  if (comma == std::string::npos) return image_fallback(src, alt, std::nullopt);
  if (ascii_lowered(std::string_view(src).substr(0, comma)).find(";base64") == std::string::npos) {
    return image_fallback(src, alt, std::nullopt);
  }
  auto bytes = base64::decode(unicode_text::trim(std::string_view(src).substr(comma + 1)));
  if (!bytes) return image_fallback(src, alt, std::nullopt);
  const auto type = image_header::identify(*bytes);
  if (!type) return image_fallback(src, alt, std::nullopt);
  const auto size = image_header::read_size(*type, *bytes);
  if (!size) return image_fallback(src, alt, std::nullopt);
  telemetry::increment_analysis("i_images_data");
  return image_drawing(std::move(*bytes), image_header::extensions(*type).front(), "image",
                       size->width, size->height, target, alt);
}

Run file_image(const std::string& src, const velmora::Target& target, const std::string& alt,
               ConvertContext& context) {
  const std::string path = (std::filesystem::path(context.base_dir) / src).string();
  if (context.lists_image_sources && is_regular_file(path)) context.image_sources.push_back(src);
  auto read = read_image_file(path);
  if (auto* failure = std::get_if<ImageFailure>(&read)) return image_fallback(src, alt, *failure);
  Bytes& bytes = std::get<Bytes>(read);
  const auto type = image_header::identify(bytes);
  if (!type) return image_fallback(src, alt, std::nullopt);
  const auto size = image_header::read_size(*type, bytes);
  if (!size) return image_fallback(src, alt, std::nullopt);
  return image_drawing(std::move(bytes), extension_for(path, *type), src, size->width, size->height,
                       target, alt);
}

}  // namespace

Run convert_image(const velmora::Inlines& alt, const velmora::Target& target,
                  ConvertContext& context) {
  const std::string& src = target.url;
  const std::string text = alt_text(alt);
  if (src.size() > 4 && starts_with_ignoring_case(src, "data:")) {
    return data_uri_image(src, target, text);
  }
  return file_image(src, target, text, context);
}

Run image_drawing(Bytes bytes, std::string_view extension, std::string_view name,
                  std::uint32_t width, std::uint32_t height, const velmora::Target& target,
                  std::string_view alt) {
  if (width > MAX_WIDTH) {
    height = static_cast<std::uint32_t>(std::uint64_t{height} * MAX_WIDTH / width);
    width = MAX_WIDTH;
  }
  el::drawing::Drawing drawing =
      el::drawing::Drawing().pic(el::pic::Pic(std::move(bytes), extension, width, height, name));
  drawing.descr = std::string(alt);
  drawing.title = target.title;
  return Run().add_drawing(std::move(drawing));
}

Run image_fallback(std::string_view src, std::string_view alt, std::optional<ImageFailure> reason) {
  telemetry::increment_analysis("e_images");
  telemetry::increment_analysis(counter_of(src, reason));
  return Run().add_text("![" + std::string(alt) + "](" + std::string(src) + ")");
}

namespace {

// The text of inlines, also inside emphasis, code and links: the words a
// reader of the alternative text must not lose.
void append_text(const velmora::Inlines& inlines, std::string& text) {
  for (const velmora::Inline& element : inlines) {
    std::visit(
        [&text](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, velmora::Str> || std::is_same_v<T, velmora::Code> ||
                        std::is_same_v<T, velmora::Math>) {
            text += node.text;
          } else if constexpr (std::is_same_v<T, velmora::Space> ||
                               std::is_same_v<T, velmora::SoftBreak> ||
                               std::is_same_v<T, velmora::LineBreak>) {
            text += ' ';
          } else if constexpr (velmora::holds_inlines<T>()) {
            append_text(node.content, text);
          }
        },
        static_cast<const velmora::InlineVariant&>(element));
  }
}

}  // namespace

std::string alt_text(const velmora::Inlines& alt) {
  std::string text;
  append_text(alt, text);
  return text;
}

}  // namespace mirvel::writer
