#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::default_tab_stop {

// The distance between default tab stops, in twentieths of a point.
struct DefaultTabStop {
  std::uint64_t value = 0;
  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::default_tab_stop
