#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::br {

enum class BreakType : std::uint8_t { Page, Column, TextWrapping, Unsupported };

inline constexpr std::array<std::string_view, 4> BREAK_TYPE_WORDS = {"page", "column",
                                                                     "textWrapping", "unsupported"};

// A page, column or line break inside a run.
struct Break {
  BreakType break_type = BreakType::TextWrapping;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Break&, const Break&) = default;
};

}  // namespace ooxpack::documents::elements::br
