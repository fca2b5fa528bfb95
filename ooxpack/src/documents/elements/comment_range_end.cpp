#include "ooxpack/documents/elements/comment_range_end.hpp"

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment_range_end {

// An empty run, the range end, and on a line of its own a run holding the
// comment's reference, itself on a line of its own.
void CommentRangeEnd::write_into(xml_builder::Buffer& out) const {
  run::Run{}.write_into(out);
  out.append("<w:commentRangeEnd");
  xml_builder::append_number_attribute(out, "w:id", id);
  out.append(" />\n<w:r>\n  <w:commentReference");
  xml_builder::append_number_attribute(out, "w:id", id);
  out.append(" />\n</w:r>");
}
std::string CommentRangeEnd::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::comment_range_end
