#include "ooxpack/documents/elements/zoom.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::zoom {

void Zoom::write_into(xml_builder::Buffer& out) const {
  out.append("<w:zoom");
  xml_builder::append_number_attribute(out, "w:percent", percent);
  out.append(" />");
}
std::string Zoom::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::zoom
