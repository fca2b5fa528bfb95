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
  documents::elements::paragraph_borders::ParagraphBorders borders;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement || e.name.ns != xml_reader::Namespace::Word) {
      continue;
    }
    const auto position = position_of(e.name.local);
    if (!position) continue;
    const auto read = attributes::border::read_border(e.attributes);
    ParagraphBorder border(*position);
    border.color = read.color;
    border.border_type = read.border_type;
    if (read.size) border.size = *read.size;
    borders = std::move(borders).set(std::move(border));
  }
  return borders;
}

}  // namespace ooxpack::reader::paragraph_borders
