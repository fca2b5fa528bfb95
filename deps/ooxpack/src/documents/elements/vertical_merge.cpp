/*
 * Writes a vertical cell merge as a single element, its value being a word looked up by the enum's
 * number.
 */
#include "ooxpack/documents/elements/vertical_merge.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_merge {

xml_builder::XMLBuilder VMerge::build_into(xml_builder::XMLBuilder b) const {
  // VMERGE_TYPE_WORDS must follow the enum's order.
  return std::move(b).vertical_merge(VMERGE_TYPE_WORDS[static_cast<std::size_t>(merge_type)]);
}
std::string VMerge::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::vertical_merge
