#pragma once

#include <cstdint>
#include <string>

namespace ooxpack::documents::elements::bookmark_start {

// The start of a bookmark; its end carries the same id.
struct BookmarkStart {
  std::string name;
  std::uint64_t id = 0;

  std::string build() const;
  friend bool operator==(const BookmarkStart&, const BookmarkStart&) = default;
};

}  // namespace ooxpack::documents::elements::bookmark_start
