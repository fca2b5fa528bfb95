#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/doc_defaults.hpp"
#include "ooxpack/documents/elements/style.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::styles {

// The styles part: document defaults and style definitions in order.
struct Styles {
  elements::doc_defaults::DocDefaults doc_defaults;
  std::vector<elements::style::Style> styles;

  Styles add_style(elements::style::Style style) &&;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Styles&, const Styles&) = default;
};

}  // namespace ooxpack::documents::styles
