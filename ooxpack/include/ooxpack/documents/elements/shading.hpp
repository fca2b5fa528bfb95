#pragma once

#include <optional>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::shading {

// The shading of a paragraph: pattern, colour and fill, each optional.
struct Shading {
  std::optional<std::string> val;
  std::optional<std::string> color;
  std::optional<std::string> fill;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Shading&, const Shading&) = default;
};

}  // namespace ooxpack::documents::elements::shading
