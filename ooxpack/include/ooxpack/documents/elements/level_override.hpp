#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_override {

// A list instance's override of one level's start value.
struct LevelOverride {
  std::uint64_t ilvl = 0;
  std::optional<std::uint64_t> start_override;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const LevelOverride&, const LevelOverride&) = default;
};

}  // namespace ooxpack::documents::elements::level_override
