/*
 * Decides whether a name from the save dialog still needs an extension and appends it, leaving the
 * path alone if any offered type already fits.
 */
#include "tavlore/file_types.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace tavlore::file_types {
namespace {

bool same_text_any_case(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

}  // namespace

bool add_missing_extension(std::filesystem::path& path,
                           const std::vector<tavlore_lib::FileFilter>& types, std::size_t chosen) {
  if (types.empty() || path.filename().empty()) return false;
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  for (const tavlore_lib::FileFilter& type : types) {
    for (const std::string& known : type.extensions) {
      if (same_text_any_case(known, ext)) return false;
    }
  }
  // An index past the end, such as types.size() when no type was selected, falls back to the first
  // type.
  const tavlore_lib::FileFilter& type = types[chosen < types.size() ? chosen : 0];
  if (type.extensions.empty()) return false;
  // Appended, not swapped: with "md" chosen, "notes.v2" becomes "notes.v2.md".
  path += "." + type.extensions.front();
  return true;
}

}  // namespace tavlore::file_types
