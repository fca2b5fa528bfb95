/*
 * Wraps the default paragraph properties in their own element. The properties are added
 * unconditionally, so default ones still leave an empty properties element inside the wrapper.
 */
#include "ooxpack/documents/elements/paragraph_property_default.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_default {

xml_builder::XMLBuilder ParagraphPropertyDefault::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).open_paragraph_property_default().add_child(paragraph_property).close();
}
std::string ParagraphPropertyDefault::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_property_default
