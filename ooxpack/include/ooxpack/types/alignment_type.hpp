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

// The alignment of a word; any other word ("start", "end", "distribute" among
// them) is Unsupported.
constexpr AlignmentType from_str(std::string_view text) {
  for (std::size_t i = 0; i + 1 < ALIGNMENT_TYPE_WORDS.size(); ++i) {
    if (ALIGNMENT_TYPE_WORDS[i] == text) return static_cast<AlignmentType>(i);
  }
  return AlignmentType::Unsupported;
}

}  // namespace ooxpack::types::alignment_type
