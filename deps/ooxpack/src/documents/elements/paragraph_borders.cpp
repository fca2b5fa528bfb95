/*
 * Collects up to four paragraph borders, one for each side, and writes them inside a single
 * borders element. A border carries its own position, which selects the slot when it is set and
 * the element when it is written.
 */
#include "ooxpack/documents/elements/paragraph_borders.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_borders {

using xml_builder::XMLBuilder;

xml_builder::XMLBuilder ParagraphBorder::build_into(xml_builder::XMLBuilder b) const {
  // Kept in a named local so that the text lives until the chosen builder call has returned.
  const std::string escaped_color = escape::escape(color);
  switch (position) {
    case ParagraphBorderPosition::Left:
      return std::move(b).border_left(border_type, size, space, escaped_color);
    case ParagraphBorderPosition::Right:
      return std::move(b).border_right(border_type, size, space, escaped_color);
    case ParagraphBorderPosition::Top:
      return std::move(b).border_top(border_type, size, space, escaped_color);
    case ParagraphBorderPosition::Bottom:
      return std::move(b).border_bottom(border_type, size, space, escaped_color);
  }
  // Reached only when position holds none of the four values; the builder goes back with nothing
  // added.
  return b;
}
std::string ParagraphBorder::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

ParagraphBorders ParagraphBorders::set(ParagraphBorder border) && {
  // A second border for the same side replaces the first.
  switch (border.position) {
    case ParagraphBorderPosition::Left:
      left = std::move(border);
      break;
    case ParagraphBorderPosition::Right:
      right = std::move(border);
      break;
    case ParagraphBorderPosition::Top:
      top = std::move(border);
      break;
    case ParagraphBorderPosition::Bottom:
      bottom = std::move(border);
      break;
  }
  return std::move(*this);
}

xml_builder::XMLBuilder ParagraphBorders::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_paragraph_borders();
  // This fixed sequence is the schema's, not the order of the set calls: setting bottom and then
  // top still writes top first. Empty slots are skipped.
  for (const auto* slot : {&top, &left, &bottom, &right}) {
    if (*slot) b = std::move(b).add_child(**slot);
  }
  return std::move(b).close();
}
std::string ParagraphBorders::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_borders
