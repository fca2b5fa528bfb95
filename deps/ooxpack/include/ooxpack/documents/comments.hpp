#pragma once

#include <string>
#include <vector>

#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::comments {

// The comments part.
struct Comments {
  std::vector<elements::comment::Comment> comments;

  xml_builder::XMLBuilder build_into(xml_builder::XMLBuilder b) const;
  std::string build() const;
  friend bool operator==(const Comments&, const Comments&) = default;
};

}  // namespace ooxpack::documents::comments
