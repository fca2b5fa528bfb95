#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_margin {

// The page margins in twentieths of a point.
struct PageMargin {
  std::uint64_t top = 1985;
  std::uint64_t right = 1701;
  std::uint64_t bottom = 1701;
  std::uint64_t left = 1701;
  std::uint64_t header = 851;
  std::uint64_t footer = 992;
  std::uint64_t gutter = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const PageMargin&, const PageMargin&) = default;
};

}  // namespace ooxpack::documents::elements::page_margin
