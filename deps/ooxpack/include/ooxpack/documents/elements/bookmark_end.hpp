#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_end {

struct BookmarkEnd {
  std::uint64_t id = 0;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
};

}  // namespace ooxpack::documents::elements::bookmark_end
