#include "ooxpack/reader/table_cell_borders.hpp"

#include <optional>

#include "ooxpack/reader/attributes/border.hpp"

namespace ooxpack::reader::table_cell_borders {

namespace {

using documents::elements::table_cell_borders::TableBorderPosition;
using documents::elements::table_cell_borders::TableCellBorder;

std::optional<TableBorderPosition> position_of(std::string_view local) {
  if (local == "top") return TableBorderPosition::Top;
  if (local == "left") return TableBorderPosition::Left;
  if (local == "bottom") return TableBorderPosition::Bottom;
  if (local == "right") return TableBorderPosition::Right;
  if (local == "insideH") return TableBorderPosition::InsideH;
  if (local == "insideV") return TableBorderPosition::InsideV;
  return std::nullopt;
}

}  // namespace

documents::elements::table_cell_borders::TableCellBorders read(xml_reader::EventReader& reader,
                                                               const xml_reader::Attributes&) {
  return attributes::border::read_borders<documents::elements::table_cell_borders::TableCellBorders,
                                          TableCellBorder>(reader, position_of);
}

}  // namespace ooxpack::reader::table_cell_borders
