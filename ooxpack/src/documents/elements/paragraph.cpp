#include "ooxpack/documents/elements/paragraph.hpp"

#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph {

void ParagraphChild::write_into(xml_builder::Buffer& out) const {
  std::visit([&out](const auto& child) { child.write_into(out); }, *this);
}
std::string ParagraphChild::build() const {
  return xml_builder::written(*this);
}

Paragraph Paragraph::add_run(run::Run run) && {
  children.emplace_back(std::move(run));
  return std::move(*this);
}

Paragraph Paragraph::add_hyperlink(hyperlink::Hyperlink link) && {
  children.emplace_back(std::move(link));
  return std::move(*this);
}

Paragraph Paragraph::style(std::string_view id) && {
  property = std::move(property).style(id);
  return std::move(*this);
}

// The properties are always written, so a bare paragraph holds an empty
// `w:pPr`.
void Paragraph::write_into(xml_builder::Buffer& out) const {
  write(out, property, children);
}
void Paragraph::write(xml_builder::Buffer& out,
                      const paragraph_property::ParagraphProperty& property,
                      const std::vector<ParagraphChild>& children) {
  out.append("<w:p>");
  property.write_into(out);
  for (const ParagraphChild& child : children) child.write_into(out);
  out.append("</w:p>");
}
std::string Paragraph::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::paragraph
