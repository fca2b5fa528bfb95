#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_size {

// The page size in twentieths of a point; A4 portrait by default.
struct PageSize {
  std::uint64_t w = 11906;
  std::uint64_t h = 16838;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const PageSize&, const PageSize&) = default;
};

}  // namespace ooxpack::documents::elements::page_size
