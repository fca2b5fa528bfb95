#pragma once

// Usage events of the document commands. A failure event carries the failure's text as "error"
// and its category as "error_category"; the text is first reduced so that it names no folder of
// the user: usage data holds no personal data.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tavlore_lib/errors.hpp"
#include "velmora/json.hpp"

namespace tavlore_lib::usage {

// The text with every file-system path in it reduced to its last component: first each of the
// given folders (and the user's home and temporary folders) where it leads a path, then every
// remaining absolute path ("/…" or "~/…" up to a blank, quote or bracket).
std::string without_folders(std::string_view text,
                            const std::vector<std::filesystem::path>& folders);

// Records the event with the properties, "error" (the failure's full text without folders) and
// "error_category".
void track_failure(std::string_view event, velmora::json::Object properties,
                   const MirvelError& error, const std::vector<std::filesystem::path>& folders);

}  // namespace tavlore_lib::usage
