#include "ooxpack/documents/elements/paragraph_property_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_elements {

using xml_builder::Buffer;
using xml_builder::written;

void ParagraphStyle::write_into(Buffer& out) const {
  write(out, value);
}
void ParagraphStyle::write(Buffer& out, std::string_view value) {
  xml_builder::append_value_element(out, "w:pStyle", value);
}
std::string ParagraphStyle::build() const {
  return written(*this);
}
void Justification::write_into(Buffer& out) const {
  write(out, value);
}
void Justification::write(Buffer& out, std::string_view value) {
  xml_builder::append_value_element(out, "w:jc", value);
}
std::string Justification::build() const {
  return written(*this);
}
void TextAlignment::write_into(Buffer& out) const {
  write(out, value);
}
void TextAlignment::write(Buffer& out, std::string_view value) {
  xml_builder::append_value_element(out, "w:textAlignment", value);
}
std::string TextAlignment::build() const {
  return written(*this);
}
void Bidi::write_into(Buffer& out) const {
  xml_builder::append_flag_element(out, "w:bidi", value);
}
std::string Bidi::build() const {
  return written(*this);
}
void ContextualSpacing::write_into(Buffer& out) const {
  out.append("<w:contextualSpacing />");
}
std::string ContextualSpacing::build() const {
  return written(*this);
}

}  // namespace ooxpack::documents::elements::paragraph_property_elements
