#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::default_tab_stop {

// The distance between default tab stops, in twentieths of a point.
struct DefaultTabStop {
  std::uint64_t value = 0;
  std::string build() const;
};

}  // namespace ooxpack::documents::elements::default_tab_stop
