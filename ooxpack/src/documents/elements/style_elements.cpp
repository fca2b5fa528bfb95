#include "ooxpack/documents/elements/style_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style_elements {

void Name::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:name", value);
}
std::string Name::build() const {
  return xml_builder::written(*this);
}
void BasedOn::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:basedOn", value);
}
std::string BasedOn::build() const {
  return xml_builder::written(*this);
}
void Next::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:next", value);
}
std::string Next::build() const {
  return xml_builder::written(*this);
}
void QFormat::write_into(xml_builder::Buffer& out) const {
  out.append("<w:qFormat />");
}
std::string QFormat::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::style_elements
