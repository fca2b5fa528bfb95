#pragma once

// The small elements of a list level; texts are escaped when built.
#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_elements {

struct Start {
  std::uint64_t value = 1;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct NumberFormat {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct LevelText {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct LevelJustification {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::level_elements
