#include "ooxpack/documents/elements/level_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_elements {

void Start::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_number_element(out, "w:start", value);
}
std::string Start::build() const {
  return xml_builder::written(*this);
}
void NumberFormat::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:numFmt", value);
}
std::string NumberFormat::build() const {
  return xml_builder::written(*this);
}
void LevelText::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:lvlText", value);
}
std::string LevelText::build() const {
  return xml_builder::written(*this);
}
void LevelJustification::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:lvlJc", value);
}
std::string LevelJustification::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::level_elements
