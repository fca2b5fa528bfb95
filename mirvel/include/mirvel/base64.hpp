#pragma once

// Standard Base64 (RFC 4648) with "=" padding, decoded strictly.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace mirvel::base64 {

// The bytes of the text, or nothing when the text holds any character outside
// the alphabet (line breaks included), is not a whole number of four-character
// groups, pads anywhere but at its end, or leaves non-zero bits in the padding.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace mirvel::base64
