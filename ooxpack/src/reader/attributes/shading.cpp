#include "ooxpack/reader/attributes/shading.hpp"

namespace ooxpack::reader::attributes::shading {

documents::elements::shading::Shading read_shading(const xml_reader::Attributes& attributes) {
  documents::elements::shading::Shading shading;
  for (const xml_reader::Attribute& a : attributes) {
    if (a.name.local == "val") {
      shading.val = a.value;
    } else if (a.name.local == "color") {
      shading.color = a.value;
    } else if (a.name.local == "fill") {
      shading.fill = a.value;
    }
  }
  return shading;
}

}  // namespace ooxpack::reader::attributes::shading
