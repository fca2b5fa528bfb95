#include "ooxpack/documents/elements/table_borders.hpp"

namespace ooxpack::documents::elements::table_borders {

namespace {

constexpr std::string_view name_of(TableBorderPosition position) {
  switch (position) {
    case TableBorderPosition::Left:
      return "w:left";
    case TableBorderPosition::Right:
      return "w:right";
    case TableBorderPosition::Top:
      return "w:top";
    case TableBorderPosition::Bottom:
      return "w:bottom";
    case TableBorderPosition::InsideH:
      return "w:insideH";
    case TableBorderPosition::InsideV:
      break;
  }
  return "w:insideV";
}

}  // namespace

void write_border(xml_builder::Buffer& out, TableBorderPosition position, BorderType type,
                  std::uint64_t size, std::uint64_t space, std::string_view color) {
  xml_builder::append_border_element(out, name_of(position), types::border_type::word(type), size,
                                     space, color);
}

void TableBorder::write_into(xml_builder::Buffer& out) const {
  write_border(out, position, border_type, size, space, color);
}
std::string TableBorder::build() const {
  return xml_builder::written(*this);
}

TableBorders TableBorders::set(TableBorder border) && {
  const TableBorderPosition position = border.position;
  slot_for(*this, position) = std::move(border);
  return std::move(*this);
}

void TableBorders::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tblBorders>");
  const std::size_t content = out.size();
  for (const auto* slot : {&top, &left, &bottom, &right, &inside_h, &inside_v}) {
    if (*slot) (*slot)->write_into(out);
  }
  xml_builder::append_end(out, content, "w:tblBorders");
}
std::string TableBorders::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_borders
