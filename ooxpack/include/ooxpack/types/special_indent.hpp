#pragma once

#include <cstdint>

namespace ooxpack::types::special_indent {

enum class SpecialIndentKind : std::uint8_t { FirstLine, Hanging };

// The first-line or hanging indentation of a paragraph, in twentieths of a
// point.
struct SpecialIndent {
  SpecialIndentKind kind = SpecialIndentKind::FirstLine;
  std::int32_t value = 0;

  static SpecialIndent first_line(std::int32_t v) { return {SpecialIndentKind::FirstLine, v}; }
  static SpecialIndent hanging(std::int32_t v) { return {SpecialIndentKind::Hanging, v}; }
  friend bool operator==(const SpecialIndent&, const SpecialIndent&) = default;
};

}  // namespace ooxpack::types::special_indent
