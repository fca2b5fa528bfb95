#pragma once

// The small elements inside paragraph properties.
#include <string>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_elements {

// The paragraph style id, escaped when built.
struct ParagraphStyle {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  // The element of a value held elsewhere.
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};

// A justification word, escaped when built; also used by table properties.
struct Justification {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  // The element of a value held elsewhere.
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};

// Right-to-left paragraph: true writes the bare element, false writes it with
// w:val="false".
struct Bidi {
  bool value = true;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

// The vertical alignment word of the characters in a line, escaped when
// built.
struct TextAlignment {
  std::string value;
  void write_into(xml_builder::Buffer& out) const;
  // The element of a value held elsewhere.
  static void write(xml_builder::Buffer& out, std::string_view value);
  std::string build() const;
};

struct ContextualSpacing {
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::paragraph_property_elements
