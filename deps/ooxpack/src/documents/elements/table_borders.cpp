/*
 * Holds up to six table borders, the four sides and the two inner directions, and writes those
 * that are set inside one element. write_border is a free function because table cell borders use
 * it too.
 */
#include "ooxpack/documents/elements/table_borders.hpp"

#include "ooxpack/escape.hpp"

namespace ooxpack::documents::elements::table_borders {

using xml_builder::XMLBuilder;

XMLBuilder write_border(XMLBuilder b, TableBorderPosition position, BorderType type,
                        std::uint64_t size, std::uint64_t space, const std::string& color) {
  // Escaped once for all the cases below; the local keeps the text alive during the call.
  const std::string c = escape::escape(color);
  switch (position) {
    case TableBorderPosition::Left:
      return std::move(b).border_left(type, size, space, c);
    case TableBorderPosition::Right:
      return std::move(b).border_right(type, size, space, c);
    case TableBorderPosition::Top:
      return std::move(b).border_top(type, size, space, c);
    case TableBorderPosition::Bottom:
      return std::move(b).border_bottom(type, size, space, c);
    case TableBorderPosition::InsideH:
      return std::move(b).border_inside_h(type, size, space, c);
    case TableBorderPosition::InsideV:
      return std::move(b).border_inside_v(type, size, space, c);
  }
  // A position outside the six cases adds nothing and returns the builder as it came.
  return b;
}

std::string TableBorder::build() const {
  return write_border(XMLBuilder(), position, border_type, size, space, color).into_bytes();
}

TableBorders TableBorders::set(TableBorder border) && {
  // Copied out first, so that choosing the slot does not depend on an object that is being moved
  // from.
  const TableBorderPosition position = border.position;
  slot_for(*this, position) = std::move(border);
  return std::move(*this);
}

xml_builder::XMLBuilder TableBorders::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_table_borders();
  // The schema's order, whatever order set was called in: inside_h set before top still comes
  // after it. An empty slot writes nothing, which differs from writing a border that shows no
  // line.
  for (const auto* slot : {&top, &left, &bottom, &right, &inside_h, &inside_v}) {
    if (*slot) b = std::move(b).add_child(**slot);
  }
  return std::move(b).close();
}
std::string TableBorders::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_borders
