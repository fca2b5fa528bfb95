#include "ooxpack/reader/attributes/indent.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::indent {

using types::special_indent::SpecialIndent;
constexpr number::Unit TWIPS = number::Unit::Twips;

documents::elements::indent::Indent read_indent(const xml_reader::Attributes& attributes) {
  documents::elements::indent::Indent indent;
  for (const xml_reader::Attribute& a : attributes) {
    const std::string_view name = a.name.local;
    if (name == "left" || name == "start") {
      if (const auto value = lenient::measure_i32(a.value, TWIPS, {"ind", name})) {
        indent.start = value;
      }
    } else if (name == "right" || name == "end") {
      if (const auto value = lenient::measure_i32(a.value, TWIPS, {"ind", name})) {
        indent.end = value;
      }
    } else if (name == "firstLine") {
      if (const auto value = lenient::measure_i32(a.value, TWIPS, {"ind", name})) {
        indent.special_indent = SpecialIndent::first_line(*value);
      }
    } else if (name == "hanging") {
      if (const auto value = lenient::measure_i32(a.value, TWIPS, {"ind", name})) {
        indent.special_indent = SpecialIndent::hanging(*value);
      }
    } else if (name == "leftChars" || name == "startChars") {
      if (const auto value = lenient::measure_i32(a.value, number::Unit::Count, {"ind", name})) {
        indent.start_chars = value;
      }
    }
  }
  return indent;
}

}  // namespace ooxpack::reader::attributes::indent
