#include "ooxpack/reader/attributes/border.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::border {

BorderAttributes read_border(const xml_reader::Attributes& attributes, std::string_view element) {
  BorderAttributes border;
  for (const xml_reader::Attribute& a : attributes) {
    const std::string_view name = a.name.local;
    if (name == "val") {
      border.border_type = types::border_type::from_str(a.value);
    } else if (name == "sz") {
      border.size = lenient::measure_u32(a.value, {element, name});
    } else if (name == "space") {
      border.space = lenient::measure_u32(a.value, {element, name});
    } else if (name == "color") {
      border.color = a.value;
    }
  }
  return border;
}

}  // namespace ooxpack::reader::attributes::border
