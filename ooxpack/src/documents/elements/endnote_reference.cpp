#include "ooxpack/documents/elements/endnote_reference.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote_reference {

void EndnoteReference::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:endnoteReference w:id=")");
  xml_builder::append_decimal(out, id);
  out.append(R"(" />)");
}
std::string EndnoteReference::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::endnote_reference
