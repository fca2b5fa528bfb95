/*
 * Writes the main document part: the opening tags, the paragraphs and tables of the body, then the
 * section properties and the closing tags. The add methods fill the child list that build_into
 * later writes between open_part and close_part.
 */
#include "ooxpack/documents/document.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::document {

void DocumentChild::write_into(xml_builder::Buffer& out) const {
  // Every alternative of the variant needs a write_into, or this visit does not compile.
  std::visit([&out](const auto& child) { child.write_into(out); }, *this);
}
std::string DocumentChild::build() const {
  return xml_builder::written(*this);
}

Document Document::add_paragraph(elements::paragraph::Paragraph paragraph) && {
  children.emplace_back(std::move(paragraph));
  return std::move(*this);
}

Document Document::add_table(elements::table::Table table) && {
  children.emplace_back(std::move(table));
  return std::move(*this);
}

xml_builder::XMLBuilder Document::open_part(xml_builder::XMLBuilder b) {
  return std::move(b).declaration(true).open_document().open_body();
}

xml_builder::XMLBuilder Document::close_part(xml_builder::XMLBuilder b) const {
  // The section properties must come last in the body. The first close ends the body, the second
  // the document.
  return std::move(b).add_child(section_property).close().close();
}

xml_builder::XMLBuilder Document::build_into(xml_builder::XMLBuilder b) const {
  return close_part(open_part(std::move(b)).add_children(children));
}
std::string Document::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::document
