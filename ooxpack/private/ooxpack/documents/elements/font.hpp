#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::font {

enum class FontPitchType : std::uint8_t { Default, Fixed, Variable };

inline constexpr std::array<std::string_view, 3> FONT_PITCH_WORDS = {"default", "fixed",
                                                                     "variable"};

// One entry of the font table.
struct Font {
  std::string name;
  std::string charset;
  std::string family;
  FontPitchType pitch = FontPitchType::Variable;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace ooxpack::documents::elements::font
