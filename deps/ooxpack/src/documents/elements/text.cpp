/*
 * Writes a piece of text as XML; the member holds it raw, and it is escaped here just before it
 * reaches the builder.
 */
#include "ooxpack/documents/elements/text.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::text {

xml_builder::XMLBuilder Text::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).text(escape::escape(text), preserve_space);
}
std::string Text::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::text
