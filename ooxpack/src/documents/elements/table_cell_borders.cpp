#include "ooxpack/documents/elements/table_cell_borders.hpp"

namespace ooxpack::documents::elements::table_cell_borders {

void TableCellBorder::write_into(xml_builder::Buffer& out) const {
  table_borders::write_border(out, position, border_type, size, space, color);
}
std::string TableCellBorder::build() const {
  return xml_builder::written(*this);
}

TableCellBorders TableCellBorders::set(TableCellBorder border) && {
  const TableBorderPosition position = border.position;
  table_borders::slot_for(*this, position) = std::move(border);
  return std::move(*this);
}

void TableCellBorders::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tcBorders>");
  const std::size_t content = out.size();
  for (const auto* slot : {&top, &left, &bottom, &right, &inside_h, &inside_v}) {
    if (*slot) (*slot)->write_into(out);
  }
  xml_builder::append_end(out, content, "w:tcBorders");
}
std::string TableCellBorders::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_cell_borders
