/*
 * Writes a vertical alignment as a single element, its value being a word looked up by the enum's
 * number.
 */
#include "ooxpack/documents/elements/vertical_align.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_align {

xml_builder::XMLBuilder VAlign::build_into(xml_builder::XMLBuilder b) const {
  // VALIGN_TYPE_WORDS must follow the enum's order.
  return std::move(b).vertical_align(VALIGN_TYPE_WORDS[static_cast<std::size_t>(align_type)]);
}
std::string VAlign::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::vertical_align
