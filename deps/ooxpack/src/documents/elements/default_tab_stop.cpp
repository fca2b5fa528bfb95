/*
 * Writes the default tab stop setting, handing the stored value to the builder unchanged; build
 * returns that one element as bytes.
 */
#include "ooxpack/documents/elements/default_tab_stop.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::default_tab_stop {

xml_builder::XMLBuilder DefaultTabStop::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).default_tab_stop(value);
}
std::string DefaultTabStop::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::default_tab_stop
