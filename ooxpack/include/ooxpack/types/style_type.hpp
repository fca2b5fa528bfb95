#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ooxpack::types::style_type {

// What a style definition applies to.
enum class StyleType : std::uint8_t { Paragraph, Character, Numbering, Table, Unsupported };

inline constexpr std::array<std::string_view, 5> STYLE_TYPE_WORDS = {
    "paragraph", "character", "numbering", "table", "unsupported"};

constexpr std::string_view word(StyleType type) {
  return STYLE_TYPE_WORDS[static_cast<std::size_t>(type)];
}

}  // namespace ooxpack::types::style_type
