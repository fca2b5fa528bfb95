#include "ooxpack/documents/elements/tab.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::tab {

void Tab::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tab />");
}
std::string Tab::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::tab
