#pragma once

// The small elements inside run properties: flags and single values.
#include <cstdint>
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_elements {

// A flag that is present: true writes the bare element, false writes it with
// w:val="false" (switching off what a style switched on).
struct Bold {
  bool value = true;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct Italic {
  bool value = true;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct Strike {
  bool value = true;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct Rtl {
  bool value = true;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

struct BoldCs {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct ItalicCs {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct Vanish {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// Font sizes in half-points.
struct Sz {
  std::uint64_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};
struct SzCs {
  std::uint64_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// Text values, escaped when built. `write` writes the element of a value held
// elsewhere, so that a run's properties need not copy theirs.
struct Color {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};
struct Highlight {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};
struct Underline {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};
struct RunStyle {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};
struct VertAlign {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::run_property_elements
