#include "ooxpack/documents/document.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::document {

xml_builder::XMLBuilder DocumentChild::build_into(xml_builder::XMLBuilder b) const {
  return std::visit([&](const auto& child) { return child.build_into(std::move(b)); }, *this);
}
std::string DocumentChild::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

Document Document::add_paragraph(elements::paragraph::Paragraph paragraph) && {
  children.emplace_back(std::move(paragraph));
  return std::move(*this);
}

Document Document::add_table(elements::table::Table table) && {
  children.emplace_back(std::move(table));
  return std::move(*this);
}

namespace {

xml_builder::XMLBuilder open_part(xml_builder::XMLBuilder b) {
  return std::move(b).declaration(true).open_document().open_body();
}

xml_builder::XMLBuilder close_part(xml_builder::XMLBuilder b,
                                   const elements::section_property::SectionProperty& section) {
  return std::move(b).add_child(section).close().close();
}

}  // namespace

xml_builder::XMLBuilder Document::build_into(xml_builder::XMLBuilder b) const {
  return close_part(open_part(std::move(b)).add_children(children), section_property);
}
std::string Document::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

std::string Document::build_releasing() {
  xml_builder::XMLBuilder b = open_part(xml_builder::XMLBuilder());
  for (DocumentChild& child : children) {
    b = std::move(b).add_child(child);
    child = DocumentChild();
  }
  children = {};
  return close_part(std::move(b), section_property).into_bytes();
}

}  // namespace ooxpack::documents::document
