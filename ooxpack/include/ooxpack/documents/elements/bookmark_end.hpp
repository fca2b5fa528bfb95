#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_end {

struct BookmarkEnd {
  std::uint64_t id = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
};

}  // namespace ooxpack::documents::elements::bookmark_end
