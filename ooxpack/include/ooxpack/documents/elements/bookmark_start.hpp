#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_start {

// The start of a bookmark; its end carries the same id.
struct BookmarkStart {
  std::string name;
  std::uint64_t id = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
};

}  // namespace ooxpack::documents::elements::bookmark_start
