/*
 * Writes the page layout of a section: size, margins, column spacing and line grid, in that order.
 * None of the parts is optional, so all four are written each time.
 */
#include "ooxpack/documents/elements/section_property.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::section_property {

xml_builder::XMLBuilder SectionProperty::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_section_property()
      .add_child(page_size)
      .add_child(page_margin)
      .columns(std::to_string(cols_space))
      .document_grid("lines", std::to_string(line_pitch))
      .close();
}
std::string SectionProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::section_property
