#include "ooxpack/documents/elements/numbering_property.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering_property {

void NumId::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_number_element(out, "w:numId", value);
}
std::string NumId::build() const {
  return xml_builder::written(*this);
}

void IndentLevel::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_number_element(out, "w:ilvl", value);
}
std::string IndentLevel::build() const {
  return xml_builder::written(*this);
}

// The level before the list instance, as the schema orders them.
void NumberingProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:numPr>");
  const std::size_t content = out.size();
  if (ilvl) IndentLevel{*ilvl}.write_into(out);
  if (num_id) NumId{*num_id}.write_into(out);
  xml_builder::append_end(out, content, "w:numPr");
}
std::string NumberingProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::numbering_property
