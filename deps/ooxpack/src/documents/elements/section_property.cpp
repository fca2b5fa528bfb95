#include "ooxpack/documents/elements/section_property.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::section_property {

std::string SectionProperty::build() const {
  return xml_builder::XMLBuilder()
      .open_section_property()
      .add_child(page_size)
      .add_child(page_margin)
      .columns(std::to_string(cols_space))
      .document_grid("lines", std::to_string(line_pitch))
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::section_property
