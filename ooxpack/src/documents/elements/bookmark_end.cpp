#include "ooxpack/documents/elements/bookmark_end.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::bookmark_end {

void BookmarkEnd::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:bookmarkEnd w:id=")");
  xml_builder::append_decimal(out, id);
  out.append(R"(" />)");
}
std::string BookmarkEnd::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::bookmark_end
