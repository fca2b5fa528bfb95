/*
 * Writes the mark in the text that points to a footnote. It carries only the id, which must match
 * that of the footnote.
 */
#include "ooxpack/documents/elements/footnote_reference.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote_reference {

xml_builder::XMLBuilder FootnoteReference::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).footnote_reference(std::to_string(id));
}
std::string FootnoteReference::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::footnote_reference
