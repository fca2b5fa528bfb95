#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/types/special_indent.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::indent {

using types::special_indent::SpecialIndent;

// Paragraph indentation in twentieths of a point; `start_chars` in hundredths
// of a character.
struct Indent {
  std::optional<std::int32_t> start;
  std::optional<std::int32_t> end;
  std::optional<SpecialIndent> special_indent;
  std::optional<std::int32_t> start_chars;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Indent&, const Indent&) = default;
};

}  // namespace ooxpack::documents::elements::indent
