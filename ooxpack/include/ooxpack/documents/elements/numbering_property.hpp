#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering_property {

// The list instance of a numbered paragraph.
struct NumId {
  std::uint64_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// The list level of a numbered paragraph, 0 for the outermost.
struct IndentLevel {
  std::uint64_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// A paragraph's reference to a list instance and level.
struct NumberingProperty {
  std::optional<std::uint64_t> num_id;
  std::optional<std::uint64_t> ilvl;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const NumberingProperty&, const NumberingProperty&) = default;
};

}  // namespace ooxpack::documents::elements::numbering_property
