#include "ooxpack/documents/elements/paragraph_borders.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_borders {

namespace {

constexpr std::string_view name_of(ParagraphBorderPosition position) {
  switch (position) {
    case ParagraphBorderPosition::Left:
      return "w:left";
    case ParagraphBorderPosition::Right:
      return "w:right";
    case ParagraphBorderPosition::Top:
      return "w:top";
    case ParagraphBorderPosition::Bottom:
      break;
  }
  return "w:bottom";
}

}  // namespace

void ParagraphBorder::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_border_element(out, name_of(position), types::border_type::word(border_type),
                                     size, space, color);
}
std::string ParagraphBorder::build() const {
  return xml_builder::written(*this);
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

void ParagraphBorders::write_into(xml_builder::Buffer& out) const {
  out.append("<w:pBdr>");
  const std::size_t content = out.size();
  for (const auto* slot : {&top, &left, &bottom, &right}) {
    if (*slot) (*slot)->write_into(out);
  }
  xml_builder::append_end(out, content, "w:pBdr");
}
std::string ParagraphBorders::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::paragraph_borders
