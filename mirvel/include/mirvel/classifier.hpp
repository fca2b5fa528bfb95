#pragma once

#include <string_view>

namespace mirvel::classifier {

// The categories of failures.
inline constexpr std::string_view UNKNOWN = "unknown";
inline constexpr std::string_view FILE_LOCKED = "file-locked";
inline constexpr std::string_view INVALID_MARKDOWN_FORMAT = "invalid-markdown-format";
inline constexpr std::string_view INVALID_DOCX_FORMAT = "invalid-docx-format";
inline constexpr std::string_view FILE_NOT_FOUND = "file-not-found";
inline constexpr std::string_view PERMISSION_DENIED = "permission-denied";

// The category of a failure message: one of the above, read from the
// message's text. The library's own failures know theirs (mirvel::Failure);
// this reads the category of a failure raised outside it. Hosts show a
// fitting hint from it without parsing messages themselves.
std::string_view classify(std::string_view message);

}  // namespace mirvel::classifier
