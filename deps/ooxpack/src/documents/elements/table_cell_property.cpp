/*
 * Writes a table cell's properties as one element, adding a child for each optional field that is
 * set. With nothing set, the element stays empty.
 */
#include "ooxpack/documents/elements/table_cell_property.hpp"

#include "ooxpack/documents/elements/table_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_property {

// The width is always written as "dxa", whatever unit it was stored with.
xml_builder::XMLBuilder TableCellProperty::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_table_cell_property();
  if (width) {
    // Only the number is taken from the stored width, through low32; its unit is dropped, so a
    // percentage would be read as twentieths of a point.
    b = std::move(b).add_child(
        table_elements::TableCellWidth{types::width_type::low32(width->value)});
  }
  if (borders) b = std::move(b).add_child(*borders);
  // The number of grid columns the cell covers.
  if (grid_span) b = std::move(b).add_child(table_elements::GridSpan{*grid_span});
  if (vertical_merge) b = std::move(b).add_child(*vertical_merge);
  if (vertical_align) b = std::move(b).add_child(*vertical_align);
  return std::move(b).close();
}
std::string TableCellProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell_property
