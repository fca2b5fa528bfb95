#include "ooxpack/documents/elements/comment.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::comment {

void Comment::write_into(xml_builder::Buffer& out) const {
  out.append("<w:comment");
  xml_builder::append_number_attribute(out, "w:id", id);
  xml_builder::append_attribute(out, "w:author", author);
  xml_builder::append_attribute(out, "w:date", date);
  out.append(" w:initials=\"\">");
  paragraph.write_into(out);
  out.append("</w:comment>");
}
std::string Comment::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::comment
