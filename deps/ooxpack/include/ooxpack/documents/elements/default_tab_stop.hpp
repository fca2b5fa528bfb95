#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::default_tab_stop {

// The distance between default tab stops, in twentieths of a point.
struct DefaultTabStop {
  std::uint64_t value = 0;
  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::default_tab_stop
