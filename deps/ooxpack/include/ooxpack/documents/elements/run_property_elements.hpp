#pragma once

// The small elements inside run properties: flags and single values.
#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_elements {

// A flag that is present: true writes the bare element, false writes it with
// w:val="false" (switching off what a style switched on).
struct Bold {
  bool value = true;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Italic {
  bool value = true;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Strike {
  bool value = true;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Rtl {
  bool value = true;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

struct BoldCs {
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct ItalicCs {
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Vanish {
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

// Font sizes in half-points.
struct Sz {
  std::uint64_t value = 0;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct SzCs {
  std::uint64_t value = 0;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

// Text values, escaped when built.
struct Color {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Highlight {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct Underline {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct RunStyle {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};
struct VertAlign {
  std::string value;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::run_property_elements
