#include "ooxpack/documents/elements/tab.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::tab {

std::string Tab::build() const {
  return xml_builder::XMLBuilder().tab().into_bytes();
}

}  // namespace ooxpack::documents::elements::tab
