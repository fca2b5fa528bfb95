#pragma once

// UTF-8 helpers of the telemetry client and the document statistics: validation, code point
// iteration, Unicode white space.

#include <cstddef>
#include <string_view>

namespace mirvel::telemetry::text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// Decodes the code point that starts at byte `pos` and moves `pos` past it. A byte that does not
// start a well-formed sequence counts as one character of its own (returned as U+FFFD), so walking
// any byte string always ends.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// The White_Space property of Unicode.
bool is_white_space(char32_t c);

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace mirvel::telemetry::text
