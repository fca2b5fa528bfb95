#include "ooxpack/documents/elements/comment.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment {

std::string Comment::build() const {
  return xml_builder::XMLBuilder()
      .open_comment(std::to_string(id), escape::escape(author), escape::escape(date), "")
      .add_child(paragraph)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::comment
