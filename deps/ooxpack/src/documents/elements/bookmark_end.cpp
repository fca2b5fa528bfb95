/*
 * Writes the end marker of a bookmark, which carries only the id and is paired with its start by
 * that number.
 */
#include "ooxpack/documents/elements/bookmark_end.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_end {

xml_builder::XMLBuilder BookmarkEnd::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).bookmark_end(std::to_string(id));
}
std::string BookmarkEnd::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::bookmark_end
