/*
 * Writes the text of a deleted run as an element of its own, escaping it before the builder places
 * it in the markup.
 */
#include "ooxpack/documents/elements/delete_text.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_text {

xml_builder::XMLBuilder DeleteText::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).delete_text(escape::escape(text), true);
}
std::string DeleteText::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::delete_text
