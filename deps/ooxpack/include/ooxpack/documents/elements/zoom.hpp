#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::zoom {

struct Zoom {
  std::uint64_t percent = 100;

  std::string build() const;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};

}  // namespace ooxpack::documents::elements::zoom
