#include "ooxpack/documents/elements/delete_text.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_text {

void DeleteText::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:delText xml:space="preserve">)");
  xml_builder::append_escaped(out, text);
  out.append("</w:delText>");
}
std::string DeleteText::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::delete_text
