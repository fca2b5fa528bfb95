#pragma once

#include <string_view>

namespace mirvel::classifier {

// The category of a failure message: "file-locked", "invalid-markdown-format",
// "invalid-docx-format", "file-not-found", "permission-denied" or "unknown".
// Hosts show a fitting hint from it without parsing messages themselves.
std::string_view classify(std::string_view message);

}  // namespace mirvel::classifier
