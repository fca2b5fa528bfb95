#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ooxpack::types::width_type {

// How a table, cell, grid column or margin width is measured.
enum class WidthType : std::uint8_t { Dxa, Auto, Pct, Unsupported };

inline constexpr std::array<std::string_view, 4> WIDTH_TYPE_WORDS = {"dxa", "auto", "pct",
                                                                     "unsupported"};

constexpr std::string_view word(WidthType type) {
  return WIDTH_TYPE_WORDS[static_cast<std::size_t>(type)];
}

// A width with its unit. Values are kept wide and written from their low 32
// bits as a signed number.
struct Width {
  std::int64_t value = 0;
  WidthType width_type = WidthType::Auto;
  friend bool operator==(const Width&, const Width&) = default;
};

constexpr std::int32_t low32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace ooxpack::types::width_type
