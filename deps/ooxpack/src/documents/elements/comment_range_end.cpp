#include "ooxpack/documents/elements/comment_range_end.hpp"

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment_range_end {

// An empty run, the range end, and a run holding the comment's reference.
xml_builder::XMLBuilder CommentRangeEnd::build_into(xml_builder::XMLBuilder b) const {
  const std::string id_text = std::to_string(id);
  return std::move(b)
      .add_child(run::Run{})
      .comment_range_end(id_text)
      .open_run()
      .comment_reference(id_text)
      .close();
}
std::string CommentRangeEnd::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::comment_range_end
