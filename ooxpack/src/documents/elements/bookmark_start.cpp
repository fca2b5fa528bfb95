#include "ooxpack/documents/elements/bookmark_start.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_start {

void BookmarkStart::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:bookmarkStart w:id=")");
  xml_builder::append_decimal(out, id);
  out.append(R"(" w:name=")");
  xml_builder::append_escaped(out, name);
  out.append(R"(" />)");
}
std::string BookmarkStart::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::bookmark_start
