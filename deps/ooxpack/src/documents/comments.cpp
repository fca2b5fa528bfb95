#include "ooxpack/documents/comments.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::comments {

std::string Comments::build() const {
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_comments()
      .add_children(comments)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::comments
