/*
 * The table cell counterpart of the table borders. It shares their position type, slot lookup and
 * border writer, and differs in the element that encloses the borders.
 */
#include "ooxpack/documents/elements/table_cell_borders.hpp"

namespace ooxpack::documents::elements::table_cell_borders {

using xml_builder::XMLBuilder;

std::string TableCellBorder::build() const {
  return table_borders::write_border(XMLBuilder(), position, border_type, size, space, color)
      .into_bytes();
}

TableCellBorders TableCellBorders::set(TableCellBorder border) && {
  const TableBorderPosition position = border.position;
  // A border already stored for this position is overwritten.
  table_borders::slot_for(*this, position) = std::move(border);
  return std::move(*this);
}

xml_builder::XMLBuilder TableCellBorders::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_table_cell_borders();
  // Outer sides come first and inner lines last; slots without a border are passed over.
  for (const auto* slot : {&top, &left, &bottom, &right, &inside_h, &inside_v}) {
    if (*slot) b = std::move(b).add_child(**slot);
  }
  return std::move(b).close();
}
std::string TableCellBorders::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell_borders
