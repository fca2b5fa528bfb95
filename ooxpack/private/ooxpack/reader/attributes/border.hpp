#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/reader/xml_reader.hpp"
#include "ooxpack/types/border_type.hpp"

namespace ooxpack::reader::attributes::border {

struct BorderAttributes {
  types::border_type::BorderType border_type = types::border_type::BorderType::Single;
  std::optional<std::uint32_t> size;
  std::optional<std::uint32_t> space;
  std::string color = "000000";
};

// "val" (a border type), "sz" and "space" (unsigned 32-bit measures, absent
// or clamped with a warning when bad) and "color", of the border `element`.
BorderAttributes read_border(const xml_reader::Attributes& attributes, std::string_view element);

// Reads a borders element (w:pBdr, w:tcBorders) up to its end tag: each
// WordprocessingML child that `position_of` names a position gives a border
// of that position with the type, colour and size read (size 2 when absent)
// and space 0, replacing an earlier one of the same position.
template <class Borders, class Border, class PositionOf>
Borders read_borders(xml_reader::EventReader& reader, PositionOf position_of) {
  Borders borders;
  xml_reader::ElementEvents events(reader);
  xml_reader::Event e;
  while (events.next(e)) {
    if (e.kind != xml_reader::EventKind::StartElement || e.name.ns != xml_reader::Namespace::Word) {
      continue;
    }
    const auto position = position_of(e.name.local);
    if (!position) continue;
    const BorderAttributes read = read_border(e.attributes, e.name.local);
    Border border(*position);
    border.border_type = read.border_type;
    border.color = read.color;
    border.size = read.size.value_or(2);
    borders = std::move(borders).set(std::move(border));
  }
  return borders;
}

}  // namespace ooxpack::reader::attributes::border
