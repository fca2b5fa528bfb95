#include "ooxpack/documents/elements/paragraph_borders.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_borders {

using xml_builder::XMLBuilder;

std::string ParagraphBorder::build() const {
  const std::string escaped_color = escape::escape(color);
  XMLBuilder b;
  switch (position) {
    case ParagraphBorderPosition::Left:
      return std::move(b).border_left(border_type, size, space, escaped_color).into_bytes();
    case ParagraphBorderPosition::Right:
      return std::move(b).border_right(border_type, size, space, escaped_color).into_bytes();
    case ParagraphBorderPosition::Top:
      return std::move(b).border_top(border_type, size, space, escaped_color).into_bytes();
    case ParagraphBorderPosition::Bottom:
      return std::move(b).border_bottom(border_type, size, space, escaped_color).into_bytes();
  }
  return {};
}

ParagraphBorders ParagraphBorders::set(ParagraphBorder border) && {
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

std::string ParagraphBorders::build() const {
  XMLBuilder b = XMLBuilder().open_paragraph_borders();
  for (const auto* slot : {&top, &left, &bottom, &right}) {
    if (*slot) b = std::move(b).add_child(**slot);
  }
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_borders
