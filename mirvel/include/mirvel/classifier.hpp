#pragma once

#include <cstdint>
#include <string_view>

namespace mirvel::classifier {

// The categories of failures, each named as its text (`name`): a host shows
// a fitting hint from it without parsing messages. Named in this namespace
// too (`classifier::UNKNOWN`).
enum class Category : std::uint8_t {
  UNKNOWN,
  FILE_LOCKED,
  INVALID_MARKDOWN_FORMAT,
  INVALID_DOCX_FORMAT,
  FILE_NOT_FOUND,
  PERMISSION_DENIED,
};
using enum Category;

// "unknown", "file-locked", "invalid-markdown-format", "invalid-docx-format",
// "file-not-found", "permission-denied".
std::string_view name(Category category);

// The category of a failure message, read from the message's text. The
// library's own failures know theirs (mirvel::Failure); this reads the
// category of a failure raised outside it.
Category classify(std::string_view message);

}  // namespace mirvel::classifier
