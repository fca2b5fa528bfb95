#pragma once

// The reader's name for the project's one UTF-8 validator.

#include "velmora/utf8.hpp"

namespace ooxpack::reader::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
using velmora::utf8::is_valid;

}  // namespace ooxpack::reader::utf8
