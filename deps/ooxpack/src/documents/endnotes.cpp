/*
 * Writes the endnotes as a complete XML part: declaration, root element, then the notes in list
 * order; without notes the root is empty.
 */
#include "ooxpack/documents/endnotes.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::endnotes {

xml_builder::XMLBuilder Endnotes::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).declaration(true).open_endnotes().add_children(endnotes).close();
}
std::string Endnotes::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::endnotes
