#include "ooxpack/documents/elements/zoom.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::zoom {

std::string Zoom::build() const {
  return xml_builder::XMLBuilder().zoom(std::to_string(percent)).into_bytes();
}

}  // namespace ooxpack::documents::elements::zoom
