#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ooxpack/documents/elements/level_override.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering {

// A list instance pointing to an abstract list definition.
struct Numbering {
  std::uint64_t num_id = 0;
  std::uint64_t abstract_num_id = 0;
  std::vector<level_override::LevelOverride> level_overrides;

  Numbering() = default;
  Numbering(std::uint64_t num_id, std::uint64_t abstract_num_id)
      : num_id(num_id), abstract_num_id(abstract_num_id) {}

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Numbering&, const Numbering&) = default;
};

}  // namespace ooxpack::documents::elements::numbering
