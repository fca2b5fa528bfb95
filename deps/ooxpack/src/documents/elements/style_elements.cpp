/*
 * Single-element writers for the head of a style: its name, its parent, the style that follows it
 * and the quick-format mark. Style adds them as children, and build returns one of them alone as
 * text.
 */
#include "ooxpack/documents/elements/style_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style_elements {

using escape::escape;
using xml_builder::XMLBuilder;

xml_builder::XMLBuilder Name::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).name(escape(value));
}
std::string Name::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder BasedOn::build_into(xml_builder::XMLBuilder b) const {
  // The parent's style id, not its display name, belongs here.
  return std::move(b).based_on(escape(value));
}
std::string BasedOn::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Next::build_into(xml_builder::XMLBuilder b) const {
  // The id of the style that a word processor gives to the paragraph started after this one.
  return std::move(b).next(escape(value));
}
std::string Next::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder QFormat::build_into(xml_builder::XMLBuilder b) const {
  // A bare marker without a value.
  return std::move(b).q_format();
}
std::string QFormat::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::style_elements
