#include "ooxpack/reader/attributes/spacing.hpp"

#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::spacing {

documents::elements::spacing::Spacing read_spacing(const xml_reader::Attributes& attributes) {
  documents::elements::spacing::Spacing spacing;
  for (const xml_reader::Attribute& a : attributes) {
    if (a.name.local == "before") {
      spacing.before = number::parse_measure_i32(a.value, number::Unit::Twips);
    } else if (a.name.local == "after") {
      spacing.after = number::parse_measure_i32(a.value, number::Unit::Twips);
    }
  }
  return spacing;
}

}  // namespace ooxpack::reader::attributes::spacing
