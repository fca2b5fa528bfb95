#include "ooxpack/documents/elements/default_tab_stop.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::default_tab_stop {

std::string DefaultTabStop::build() const {
  return xml_builder::XMLBuilder().default_tab_stop(value).into_bytes();
}

}  // namespace ooxpack::documents::elements::default_tab_stop
