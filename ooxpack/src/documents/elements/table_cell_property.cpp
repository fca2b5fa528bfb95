#include "ooxpack/documents/elements/table_cell_property.hpp"

#include "ooxpack/documents/elements/table_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_property {

// The width is always written as "dxa", whatever unit it was stored with.
void TableCellProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tcPr>");
  const std::size_t content = out.size();
  if (width) table_elements::TableCellWidth{types::width_type::low32(width->value)}.write_into(out);
  if (borders) borders->write_into(out);
  if (grid_span) table_elements::GridSpan{*grid_span}.write_into(out);
  if (vertical_merge) vertical_merge->write_into(out);
  if (vertical_align) vertical_align->write_into(out);
  xml_builder::append_end(out, content, "w:tcPr");
}
std::string TableCellProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_cell_property
