/*
 * Small single-element writers that ParagraphProperty adds as its children. Each passes its value
 * to one builder call, and build wraps the same call in a fresh builder to get the element alone
 * as text. Text values are escaped here before they reach the builder.
 */
#include "ooxpack/documents/elements/paragraph_property_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_elements {

using xml_builder::XMLBuilder;

xml_builder::XMLBuilder ParagraphStyle::build_into(xml_builder::XMLBuilder b) const {
  // A style id is free text, so characters such as & and < have to be escaped to keep the XML well
  // formed.
  return std::move(b).paragraph_style(escape::escape(value));
}
std::string ParagraphStyle::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Justification::build_into(xml_builder::XMLBuilder b) const {
  // ParagraphProperty::align supplies an alignment word here, but value is a plain string and is
  // escaped all the same.
  return std::move(b).justification(escape::escape(value));
}
std::string Justification::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder TextAlignment::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).text_alignment(escape::escape(value));
}
std::string TextAlignment::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Bidi::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).bidi(value);
}
std::string Bidi::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder ContextualSpacing::build_into(xml_builder::XMLBuilder b) const {
  // There is no value to pass on.
  return std::move(b).contextual_spacing();
}
std::string ContextualSpacing::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_property_elements
