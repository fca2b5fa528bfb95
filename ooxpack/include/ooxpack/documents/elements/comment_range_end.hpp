#pragma once

#include <cstdint>
#include <string>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment_range_end {

// The end of a commented range, followed by the comment's reference mark.
struct CommentRangeEnd {
  std::uint64_t id = 0;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const CommentRangeEnd&, const CommentRangeEnd&) = default;
};

}  // namespace ooxpack::documents::elements::comment_range_end
