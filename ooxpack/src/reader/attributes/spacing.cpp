#include "ooxpack/reader/attributes/spacing.hpp"

#include "ooxpack/reader/lenient.hpp"
#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::attributes::spacing {

documents::elements::spacing::Spacing read_spacing(const xml_reader::Attributes& attributes) {
  documents::elements::spacing::Spacing spacing;
  for (const xml_reader::Attribute& a : attributes) {
    if (a.name.local == "before") {
      spacing.before = lenient::measure_i32(a.value, number::Unit::Twips, {"spacing", "before"});
    } else if (a.name.local == "after") {
      spacing.after = lenient::measure_i32(a.value, number::Unit::Twips, {"spacing", "after"});
    }
  }
  return spacing;
}

}  // namespace ooxpack::reader::attributes::spacing
