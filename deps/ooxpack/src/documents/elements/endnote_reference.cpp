/*
 * Writes the mark in the text that points to an endnote. It carries only the id, which must match
 * that of the endnote.
 */
#include "ooxpack/documents/elements/endnote_reference.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote_reference {

xml_builder::XMLBuilder EndnoteReference::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).endnote_reference(std::to_string(id));
}
std::string EndnoteReference::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::endnote_reference
