#pragma once

// Small path rules shared by the document commands.

#include <filesystem>
#include <string>

namespace tavlore_lib {

// The lower-case extension of a path's last component, without the dot: "" for none, for a name
// whose only dot is its first character (".md") and for one that is not UTF-8.
std::string lower_extension(const std::filesystem::path& path);

// The folder that paths beside the file resolve against: its parent ("" for a bare file name, so
// the working folder), or "." when the path has no parent at all (the root, the empty path).
std::filesystem::path folder_of(const std::filesystem::path& path);

// A path as text, invalid UTF-8 replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace tavlore_lib
