#pragma once

// The small elements of a list level; texts are escaped as they are written.
#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_elements {

struct Start {
  std::uint64_t value = 1;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct NumberFormat {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct LevelText {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct LevelJustification {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::level_elements
