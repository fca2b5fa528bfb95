/*
 * Writes a tab character as a single element; it has no data, so each one comes out the same.
 */
#include "ooxpack/documents/elements/tab.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::tab {

xml_builder::XMLBuilder Tab::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).tab();
}
std::string Tab::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::tab
