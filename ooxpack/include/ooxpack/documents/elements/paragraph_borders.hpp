#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/types/border_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_borders {

using types::border_type::BorderType;

enum class ParagraphBorderPosition : std::uint8_t { Left, Right, Top, Bottom };

// One border line of a paragraph.
struct ParagraphBorder {
  std::string color = "000000";
  std::uint64_t size = 2;  // eighths of a point
  std::uint64_t space = 0;
  ParagraphBorderPosition position = ParagraphBorderPosition::Top;
  BorderType border_type = BorderType::Single;

  explicit ParagraphBorder(ParagraphBorderPosition position) : position(position) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const ParagraphBorder&, const ParagraphBorder&) = default;
};

// The borders of a paragraph, one slot per position, written top, left,
// bottom, right.
struct ParagraphBorders {
  std::optional<ParagraphBorder> top;
  std::optional<ParagraphBorder> left;
  std::optional<ParagraphBorder> bottom;
  std::optional<ParagraphBorder> right;

  // Puts the border into the slot of its position, replacing what was there.
  ParagraphBorders set(ParagraphBorder border) &&;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const ParagraphBorders&, const ParagraphBorders&) = default;
};

}  // namespace ooxpack::documents::elements::paragraph_borders
