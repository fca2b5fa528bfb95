#include "ooxpack/documents/elements/doc_defaults.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::doc_defaults {

void DocDefaults::write_into(xml_builder::Buffer& out) const {
  out.append("<w:docDefaults>");
  run_property_default.write_into(out);
  paragraph_property_default.write_into(out);
  out.append("</w:docDefaults>");
}
std::string DocDefaults::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::doc_defaults
