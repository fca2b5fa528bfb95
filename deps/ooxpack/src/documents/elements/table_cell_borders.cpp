#include "ooxpack/documents/elements/table_cell_borders.hpp"

namespace ooxpack::documents::elements::table_cell_borders {

using xml_builder::XMLBuilder;

std::string TableCellBorder::build() const {
  return table_borders::write_border(XMLBuilder(), position, border_type, size, space, color)
      .into_bytes();
}

TableCellBorders TableCellBorders::set(TableCellBorder border) && {
  switch (border.position) {
    case TableBorderPosition::Left:
      left = std::move(border);
      break;
    case TableBorderPosition::Right:
      right = std::move(border);
      break;
    case TableBorderPosition::Top:
      top = std::move(border);
      break;
    case TableBorderPosition::Bottom:
      bottom = std::move(border);
      break;
    case TableBorderPosition::InsideH:
      inside_h = std::move(border);
      break;
    case TableBorderPosition::InsideV:
      inside_v = std::move(border);
      break;
  }
  return std::move(*this);
}

std::string TableCellBorders::build() const {
  XMLBuilder b = XMLBuilder().open_table_cell_borders();
  for (const auto* slot : {&top, &left, &bottom, &right, &inside_h, &inside_v}) {
    if (*slot) b = std::move(b).add_child(**slot);
  }
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell_borders
