#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/documents/elements/table_borders.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_borders {

using table_borders::BorderType;
using table_borders::TableBorderPosition;

// One border line of a cell.
struct TableCellBorder {
  std::string color = "000000";
  std::uint64_t size = 2;
  std::uint64_t space = 0;
  TableBorderPosition position = TableBorderPosition::Top;
  BorderType border_type = BorderType::Single;

  explicit TableCellBorder(TableBorderPosition position) : position(position) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableCellBorder&, const TableCellBorder&) = default;
};

// The six border slots of a cell, all empty at first, written top, left,
// bottom, right, insideH, insideV.
struct TableCellBorders {
  std::optional<TableCellBorder> top;
  std::optional<TableCellBorder> left;
  std::optional<TableCellBorder> bottom;
  std::optional<TableCellBorder> right;
  std::optional<TableCellBorder> inside_h;
  std::optional<TableCellBorder> inside_v;

  // Puts the border into the slot of its position, replacing what was there.
  TableCellBorders set(TableCellBorder border) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableCellBorders&, const TableCellBorders&) = default;
};

}  // namespace ooxpack::documents::elements::table_cell_borders
