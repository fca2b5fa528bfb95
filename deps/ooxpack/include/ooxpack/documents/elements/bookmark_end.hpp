#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::bookmark_end {

struct BookmarkEnd {
  std::uint64_t id = 0;

  std::string build() const;
  friend bool operator==(const BookmarkEnd&, const BookmarkEnd&) = default;
};

}  // namespace ooxpack::documents::elements::bookmark_end
