/*
 * Writes the page size as one XML element, passing the width and then the height as decimal text.
 */
#include "ooxpack/documents/elements/page_size.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_size {

xml_builder::XMLBuilder PageSize::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).page_size(std::to_string(w), std::to_string(h));
}
std::string PageSize::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::page_size
