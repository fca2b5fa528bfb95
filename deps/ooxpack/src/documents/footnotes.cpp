/*
 * Writes the footnotes as a complete XML part: declaration, root element, then the notes in list
 * order; without notes the root is empty.
 */
#include "ooxpack/documents/footnotes.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::footnotes {

xml_builder::XMLBuilder Footnotes::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).declaration(true).open_footnotes().add_children(footnotes).close();
}
std::string Footnotes::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::footnotes
