#include "tavlore_lib/paths.hpp"

#include "mirvel/encoding.hpp"
#include "mirvel/unicode_text.hpp"

namespace tavlore_lib {

namespace fs = std::filesystem;

std::string lower_extension(const fs::path& path) {
  const std::string extension = path.filename().extension().string();
  if (extension.empty() || !mirvel::encoding::is_valid_utf8(extension)) return "";
  return mirvel::unicode_text::lower_case(extension.substr(1));
}

fs::path folder_of(const fs::path& path) {
  if (!path.has_relative_path()) return ".";
  return path.parent_path();
}

std::string path_text(const fs::path& path) {
  return mirvel::encoding::decode_lossy(path.string());
}

}  // namespace tavlore_lib
