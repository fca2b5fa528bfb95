#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::page_size {

// The page size in twentieths of a point; A4 portrait by default.
struct PageSize {
  std::uint64_t w = 11906;
  std::uint64_t h = 16838;

  std::string build() const;
  friend bool operator==(const PageSize&, const PageSize&) = default;
};

}  // namespace ooxpack::documents::elements::page_size
