#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::zoom {

struct Zoom {
  std::uint64_t percent = 100;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};

}  // namespace ooxpack::documents::elements::zoom
