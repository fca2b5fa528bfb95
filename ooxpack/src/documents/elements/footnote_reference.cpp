#include "ooxpack/documents/elements/footnote_reference.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote_reference {

void FootnoteReference::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:footnoteReference w:id=")");
  xml_builder::append_decimal(out, id);
  out.append(R"(" />)");
}
std::string FootnoteReference::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::footnote_reference
