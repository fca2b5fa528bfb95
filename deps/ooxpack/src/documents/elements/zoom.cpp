/*
 * Writes the zoom as a single element, with the percent as plain decimal text: 100 becomes "100",
 * without a percent sign.
 */
#include "ooxpack/documents/elements/zoom.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::zoom {

xml_builder::XMLBuilder Zoom::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).zoom(std::to_string(percent));
}
std::string Zoom::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::zoom
