#include "ooxpack/documents/elements/run_property_default.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_default {

void RunPropertyDefault::write_into(xml_builder::Buffer& out) const {
  out.append("<w:rPrDefault>");
  run_property.write_into(out);
  out.append("</w:rPrDefault>");
}
std::string RunPropertyDefault::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::run_property_default
