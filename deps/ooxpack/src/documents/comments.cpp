/*
 * Writes the comments part: an XML declaration and one root element around the comments the object
 * holds, returned by build as bytes.
 */
#include "ooxpack/documents/comments.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::comments {

xml_builder::XMLBuilder Comments::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).declaration(true).open_comments().add_children(comments).close();
}
std::string Comments::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::comments
