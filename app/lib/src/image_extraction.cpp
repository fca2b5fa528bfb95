#include "tavlore_lib/image_extraction.hpp"

#include <optional>
#include <system_error>

#include "mirvel/base64.hpp"
#include "mirvel/io.hpp"
#include "mirvel/md5.hpp"
#include "mirvel/options.hpp"

namespace tavlore_lib {

namespace fs = std::filesystem;

namespace {

// Whether the file already holds exactly these bytes (a picture saved before, or used twice), so
// writing it again would change nothing.
bool holds(const fs::path& path, std::string_view data) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) != data.size() || error) {
    return false;
  }
  auto existing = mirvel::io::read_file(path.string());
  const auto* bytes = std::get_if<std::string>(&existing);
  return bytes != nullptr && *bytes == data;
}

// The relative target of the written file, or nothing when the URL cannot be decoded or the file
// cannot be written.
std::optional<std::string> extract(const std::string& url, const fs::path& base_dir,
                                   const std::string& media_path) {
  const std::size_t comma = url.find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::string_view header = std::string_view(url).substr(0, comma);
  std::string_view mime = header.substr(5);  // after "data:"
  mime = mime.substr(0, mime.find(';'));
  std::optional<std::vector<std::uint8_t>> bytes =
      mirvel::base64::decode(std::string_view(url).substr(comma + 1));
  if (!bytes) return std::nullopt;

  const std::string name = mirvel::md5::hex_digest(*bytes) + "." + std::string(extension_for(mime));
  const std::string prefix = mirvel::media_url_prefix(media_path);
  const std::string target = prefix.empty() ? name : prefix + "/" + name;
  const fs::path path = base_dir / target;
  std::error_code error;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), error);
  if (error) return std::nullopt;
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!holds(path, data) && mirvel::io::write_file(path.string(), data)) return std::nullopt;
  return target;
}

}  // namespace

void ImageExtractor::visit_inline(velmora::Inline& inline_) {
  if (auto* image = std::get_if<velmora::Image>(&inline_)) {
    if (image->target->url.starts_with("data:")) {
      if (std::optional<std::string> target = extract(image->target->url, base_dir_, media_path_)) {
        image->target->url = std::move(*target);
      }
    }
  }
  walk_inline(inline_);
}

velmora::Pandoc convert_base64_to_images(velmora::Pandoc document, const fs::path& base_dir,
                                         const std::string& media_path) {
  ImageExtractor extractor(base_dir, media_path);
  for (auto& [key, value] : document.meta) extractor.walk_meta(value);
  extractor.visit_vec_block(document.blocks);
  return document;
}

std::string_view extension_for(std::string_view mime_type) {
  if (mime_type == "image/jpeg") return "jpg";
  if (mime_type == "image/gif") return "gif";
  if (mime_type == "image/svg+xml") return "svg";
  if (mime_type == "image/webp") return "webp";
  return "png";
}

}  // namespace tavlore_lib
