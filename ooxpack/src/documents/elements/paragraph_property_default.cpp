#include "ooxpack/documents/elements/paragraph_property_default.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_default {

void ParagraphPropertyDefault::write_into(xml_builder::Buffer& out) const {
  out.append("<w:pPrDefault>");
  paragraph_property.write_into(out);
  out.append("</w:pPrDefault>");
}
std::string ParagraphPropertyDefault::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::paragraph_property_default
