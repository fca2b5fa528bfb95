#include "ooxpack/documents/elements/section_property.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::section_property {

// The columns follow the page margins directly; the line grid goes on a line
// of its own.
void SectionProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:sectPr>");
  page_size.write_into(out);
  page_margin.write_into(out);
  out.append("<w:cols");
  xml_builder::append_number_attribute(out, "w:space", cols_space);
  out.append(" />\n  <w:docGrid w:type=\"lines\"");
  xml_builder::append_number_attribute(out, "w:linePitch", line_pitch);
  out.append(" />\n</w:sectPr>");
}
std::string SectionProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::section_property
