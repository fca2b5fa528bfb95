#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/level.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::abstract_numbering {

// The levels of a list as Word defines them, 0 to 8.
inline constexpr std::uint64_t LEVELS = 9;

// An abstract list definition with its levels.
struct AbstractNumbering {
  std::uint64_t abstract_num_id = 0;
  std::vector<level::Level> levels;
  std::optional<std::string> style_link;      // read from packages, never written
  std::optional<std::string> num_style_link;  // read from packages, never written

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const AbstractNumbering&, const AbstractNumbering&) = default;
};

}  // namespace ooxpack::documents::elements::abstract_numbering
