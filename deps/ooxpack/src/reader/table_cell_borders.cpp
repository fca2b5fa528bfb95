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
  documents::elements::table_cell_borders::TableCellBorders borders;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement || e.name.ns != xml_reader::Namespace::Word) {
      continue;
    }
    const auto position = position_of(e.name.local);
    if (!position) continue;
    const auto read = attributes::border::read_border(e.attributes);
    TableCellBorder border(*position);
    border.border_type = read.border_type;
    border.color = read.color;
    border.size = read.size.value_or(2);
    borders = std::move(borders).set(std::move(border));
  }
  return borders;
}

}  // namespace ooxpack::reader::table_cell_borders
