#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ooxpack::documents::elements::spacing {

// Space before and after a paragraph, in twentieths of a point.
struct Spacing {
  std::optional<std::int32_t> before;
  std::optional<std::int32_t> after;

  std::string build() const;
  friend bool operator==(const Spacing&, const Spacing&) = default;
};

}  // namespace ooxpack::documents::elements::spacing
