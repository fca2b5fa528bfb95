#include "ooxpack/documents/elements/endnote.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote {

// An endnote without paragraphs is an empty element.
void Endnote::write_into(xml_builder::Buffer& out) const {
  out.append("<w:endnote");
  xml_builder::append_number_attribute(out, "w:id", id);
  if (children.empty()) {
    out.append(" />");
    return;
  }
  out.push_back('>');
  for (const paragraph::Paragraph& child : children) child.write_into(out);
  out.append("</w:endnote>");
}
std::string Endnote::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::endnote
