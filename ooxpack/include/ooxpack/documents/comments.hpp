#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::comments {

// The comments part.
struct Comments {
  std::vector<elements::comment::Comment> comments;

  void write_into(xml_builder::Buffer& out) const;
  std::string build() const;
  friend bool operator==(const Comments&, const Comments&) = default;
};

}  // namespace ooxpack::documents::comments
