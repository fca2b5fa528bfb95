#pragma once

// The small elements inside paragraph properties.
#include <string>

namespace ooxpack::documents::elements::paragraph_property_elements {

// The paragraph style id, escaped when built.
struct ParagraphStyle {
  std::string value;
  std::string build() const;
};

// A justification word, escaped when built; also used by table properties.
struct Justification {
  std::string value;
  std::string build() const;
};

// Right-to-left paragraph: true writes the bare element, false writes it with
// w:val="false".
struct Bidi {
  bool value = true;
  std::string build() const;
};

struct ContextualSpacing {
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::paragraph_property_elements
