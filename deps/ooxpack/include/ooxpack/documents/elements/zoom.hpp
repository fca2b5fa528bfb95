#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::zoom {

struct Zoom {
  std::uint64_t percent = 100;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Zoom&, const Zoom&) = default;
};

}  // namespace ooxpack::documents::elements::zoom
