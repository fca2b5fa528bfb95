#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ooxpack::types::alignment_type {

// The justification of a paragraph.
enum class AlignmentType : std::uint8_t { Center, Left, Right, Both, Justified, Unsupported };

inline constexpr std::array<std::string_view, 6> ALIGNMENT_TYPE_WORDS = {
    "center", "left", "right", "both", "justified", "unsupported"};

constexpr std::string_view word(AlignmentType type) {
  return ALIGNMENT_TYPE_WORDS[static_cast<std::size_t>(type)];
}

}  // namespace ooxpack::types::alignment_type
