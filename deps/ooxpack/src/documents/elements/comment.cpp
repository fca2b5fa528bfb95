/*
 * Writes one comment with its id, escaped author and date around a single paragraph. The range end
 * and the reference in the text find it by the same id.
 */
#include "ooxpack/documents/elements/comment.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment {

xml_builder::XMLBuilder Comment::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_comment(std::to_string(id), escape::escape(author), escape::escape(date), "")
      .add_child(paragraph)
      .close();
}
std::string Comment::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::comment
