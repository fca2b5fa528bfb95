#pragma once

#include <string_view>

namespace ooxpack::reader::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid(std::string_view bytes);

}  // namespace ooxpack::reader::utf8
