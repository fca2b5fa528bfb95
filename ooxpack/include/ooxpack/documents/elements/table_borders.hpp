#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/types/border_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_borders {

using types::border_type::BorderType;

enum class TableBorderPosition : std::uint8_t { Left, Right, Top, Bottom, InsideH, InsideV };

// Writes one border element named after its position; shared by table and
// cell borders. The colour is escaped.
void write_border(xml_builder::Buffer& out, TableBorderPosition position, BorderType type,
                  std::uint64_t size, std::uint64_t space, std::string_view color);

// The slot of a table's or a cell's borders that holds the border of
// `position`.
template <typename Borders>
auto& slot_for(Borders& borders, TableBorderPosition position) {
  switch (position) {
    case TableBorderPosition::Left:
      return borders.left;
    case TableBorderPosition::Right:
      return borders.right;
    case TableBorderPosition::Top:
      return borders.top;
    case TableBorderPosition::Bottom:
      return borders.bottom;
    case TableBorderPosition::InsideH:
      return borders.inside_h;
    case TableBorderPosition::InsideV:
      break;
  }
  return borders.inside_v;
}

// One border line of a table.
struct TableBorder {
  std::string color = "000000";
  std::uint64_t size = 2;  // eighths of a point
  std::uint64_t space = 0;
  TableBorderPosition position = TableBorderPosition::Top;
  BorderType border_type = BorderType::Single;

  explicit TableBorder(TableBorderPosition position) : position(position) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableBorder&, const TableBorder&) = default;
};

// The six border slots of a table, written in this order. The default fills
// every slot with a single line of size 2, space 0, colour "000000".
struct TableBorders {
  std::optional<TableBorder> top{TableBorder(TableBorderPosition::Top)};
  std::optional<TableBorder> left{TableBorder(TableBorderPosition::Left)};
  std::optional<TableBorder> bottom{TableBorder(TableBorderPosition::Bottom)};
  std::optional<TableBorder> right{TableBorder(TableBorderPosition::Right)};
  std::optional<TableBorder> inside_h{TableBorder(TableBorderPosition::InsideH)};
  std::optional<TableBorder> inside_v{TableBorder(TableBorderPosition::InsideV)};

  // Puts the border into the slot of its position, replacing what was there.
  TableBorders set(TableBorder border) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const TableBorders&, const TableBorders&) = default;
};

}  // namespace ooxpack::documents::elements::table_borders
