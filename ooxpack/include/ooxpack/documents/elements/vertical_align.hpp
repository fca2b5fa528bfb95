#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_align {

enum class VAlignType : std::uint8_t { Top, Center, Bottom, Unsupported };

inline constexpr std::array<std::string_view, 4> VALIGN_TYPE_WORDS = {"top", "center", "bottom",
                                                                      "unsupported"};

// The vertical alignment of a cell's content.
struct VAlign {
  VAlignType align_type = VAlignType::Top;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const VAlign&, const VAlign&) = default;
};

}  // namespace ooxpack::documents::elements::vertical_align
