#include "ooxpack/documents/document.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::document {

void DocumentChild::write_into(xml_builder::Buffer& out) const {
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

void Document::open_part(xml_builder::Buffer& out) {
  xml_builder::begin_part(out, xml_builder::PartRoot::Document);
  out.new_line(1);
  out.append("<w:body>");
}

void Document::add_block(xml_builder::Buffer& out, const DocumentChild& block) {
  xml_builder::append_part_child(out, block);
}

void Document::close_part(xml_builder::Buffer& out) const {
  xml_builder::append_part_child(out, section_property);
  out.append("</w:body>");
  xml_builder::end_part(out, xml_builder::PartRoot::Document);
}

void Document::write_into(xml_builder::Buffer& out) const {
  open_part(out);
  for (const DocumentChild& block : children) add_block(out, block);
  close_part(out);
}
std::string Document::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::document
