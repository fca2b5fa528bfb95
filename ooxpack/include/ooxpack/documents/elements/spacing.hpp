#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::spacing {

// Space before and after a paragraph, in twentieths of a point.
struct Spacing {
  std::optional<std::int32_t> before;
  std::optional<std::int32_t> after;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Spacing&, const Spacing&) = default;
};

}  // namespace ooxpack::documents::elements::spacing
