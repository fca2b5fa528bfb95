#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ooxpack::types::border_type {

// The line style of a paragraph, table or cell border.
enum class BorderType : std::uint8_t {
  Nil,
  None,
  Single,
  Thick,
  Double,
  Dotted,
  Dashed,
  DotDash,
  DotDotDash,
  Triple,
};

inline constexpr std::array<std::string_view, 10> BORDER_TYPE_WORDS = {
    "nil",    "none",   "single",  "thick",      "double",
    "dotted", "dashed", "dotDash", "dotDotDash", "triple"};

constexpr std::string_view word(BorderType type) {
  return BORDER_TYPE_WORDS[static_cast<std::size_t>(type)];
}

// The border type of a word; any word that names none is Single.
constexpr BorderType from_str(std::string_view text) {
  for (std::size_t i = 0; i < BORDER_TYPE_WORDS.size(); ++i) {
    if (BORDER_TYPE_WORDS[i] == text) return static_cast<BorderType>(i);
  }
  return BorderType::Single;
}

}  // namespace ooxpack::types::border_type
