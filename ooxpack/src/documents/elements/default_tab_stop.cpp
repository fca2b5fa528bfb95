#include "ooxpack/documents/elements/default_tab_stop.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::default_tab_stop {

void DefaultTabStop::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_number_element(out, "w:defaultTabStop", value);
}
std::string DefaultTabStop::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::default_tab_stop
