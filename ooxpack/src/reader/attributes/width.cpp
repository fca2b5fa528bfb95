#include "ooxpack/reader/attributes/width.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::width {

using types::width_type::WidthType;

WidthType width_type_from_str(std::string_view text) {
  if (text == "dxa") return WidthType::Dxa;
  if (text == "auto") return WidthType::Auto;
  if (text == "pct") return WidthType::Pct;
  return WidthType::Unsupported;
}

types::width_type::Width read_width(const xml_reader::Attributes& attributes,
                                    std::string_view element) {
  types::width_type::Width width{0, WidthType::Auto};
  for (const xml_reader::Attribute& a : attributes) {
    if (a.name.local == "w") {
      const auto qualified = number::parse_qualified_width(a.value);
      if (qualified) {
        width.value = *qualified;
      } else if (const auto value = lenient::f64(a.value, {element, "w"})) {
        width.value = number::truncate_i64(*value);
      }
    } else if (a.name.local == "type") {
      width.width_type = width_type_from_str(a.value);
    }
  }
  return width;
}

}  // namespace ooxpack::reader::attributes::width
