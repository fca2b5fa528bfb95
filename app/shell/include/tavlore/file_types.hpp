#pragma once

// The file types of the save dialog: the extension a chosen name must carry.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "tavlore_lib/shell.hpp"

namespace tavlore::file_types {

// Adds the first extension of the chosen type (of the first type when the
// index names none) to a path whose extension is none of the types' (compared
// without regard to letter case). True when the path changed.
bool add_missing_extension(std::filesystem::path& path,
                           const std::vector<tavlore_lib::FileFilter>& types, std::size_t chosen);

}  // namespace tavlore::file_types
