#include "ooxpack/documents/document.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::document {

std::string DocumentChild::build() const {
  return std::visit([](const auto& child) { return child.build(); }, *this);
}

Document Document::add_paragraph(elements::paragraph::Paragraph paragraph) && {
  children.emplace_back(std::move(paragraph));
  return std::move(*this);
}

Document Document::add_table(elements::table::Table table) && {
  children.emplace_back(std::move(table));
  return std::move(*this);
}

std::string Document::build() const {
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_document()
      .open_body()
      .add_children(children)
      .add_child(section_property)
      .close()
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::document
