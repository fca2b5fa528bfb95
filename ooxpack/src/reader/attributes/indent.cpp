#include "ooxpack/reader/attributes/indent.hpp"

#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::indent {

using types::special_indent::SpecialIndent;
constexpr number::Unit TWIPS = number::Unit::Twips;

documents::elements::indent::Indent read_indent(const xml_reader::Attributes& attributes) {
  documents::elements::indent::Indent indent;
  for (const xml_reader::Attribute& a : attributes) {
    const std::string_view name = a.name.local;
    if (name == "left" || name == "start") {
      indent.start = number::parse_measure_i32(a.value, TWIPS);
    } else if (name == "right" || name == "end") {
      indent.end = number::parse_measure_i32(a.value, TWIPS);
    } else if (name == "firstLine") {
      indent.special_indent = SpecialIndent::first_line(number::parse_measure_i32(a.value, TWIPS));
    } else if (name == "hanging") {
      indent.special_indent = SpecialIndent::hanging(number::parse_measure_i32(a.value, TWIPS));
    } else if (name == "leftChars" || name == "startChars") {
      indent.start_chars = number::parse_measure_i32(a.value);
    }
  }
  return indent;
}

}  // namespace ooxpack::reader::attributes::indent
