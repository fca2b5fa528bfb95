#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/doc_defaults.hpp"
#include "ooxpack/documents/elements/style.hpp"

namespace ooxpack::documents::styles {

// The styles part: document defaults and style definitions in order.
struct Styles {
  elements::doc_defaults::DocDefaults doc_defaults;
  std::vector<elements::style::Style> styles;

  Styles add_style(elements::style::Style style) &&;

  std::string build() const;
  friend bool operator==(const Styles&, const Styles&) = default;
};

}  // namespace ooxpack::documents::styles
