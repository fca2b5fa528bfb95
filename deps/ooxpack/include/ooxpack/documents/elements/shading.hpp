#pragma once

#include <optional>
#include <string>

namespace ooxpack::documents::elements::shading {

// The shading of a paragraph: pattern, colour and fill, each optional.
struct Shading {
  std::optional<std::string> val;
  std::optional<std::string> color;
  std::optional<std::string> fill;

  std::string build() const;
  friend bool operator==(const Shading&, const Shading&) = default;
};

}  // namespace ooxpack::documents::elements::shading
