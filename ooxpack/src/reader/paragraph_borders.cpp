#include "ooxpack/reader/paragraph_borders.hpp"

#include <optional>

#include "ooxpack/reader/attributes/border.hpp"

namespace ooxpack::reader::paragraph_borders {

namespace {

using documents::elements::paragraph_borders::ParagraphBorder;
using documents::elements::paragraph_borders::ParagraphBorderPosition;

std::optional<ParagraphBorderPosition> position_of(std::string_view local) {
  if (local == "top") return ParagraphBorderPosition::Top;
  if (local == "left") return ParagraphBorderPosition::Left;
  if (local == "bottom") return ParagraphBorderPosition::Bottom;
  if (local == "right") return ParagraphBorderPosition::Right;
  return std::nullopt;
}

}  // namespace

documents::elements::paragraph_borders::ParagraphBorders read(xml_reader::EventReader& reader,
                                                              const xml_reader::Attributes&) {
  return attributes::border::read_borders<documents::elements::paragraph_borders::ParagraphBorders,
                                          ParagraphBorder>(reader, position_of);
}

}  // namespace ooxpack::reader::paragraph_borders
