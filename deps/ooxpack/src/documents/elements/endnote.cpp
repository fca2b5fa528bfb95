/*
 * Writes one endnote: its id, by which references in the text find it, and its child paragraphs
 * with nothing added.
 */
#include "ooxpack/documents/elements/endnote.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote {

xml_builder::XMLBuilder Endnote::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).open_endnote(std::to_string(id)).add_children(children).close();
}
std::string Endnote::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::endnote
