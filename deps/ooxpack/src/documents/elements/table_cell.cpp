#include "ooxpack/documents/elements/table_cell.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell {

xml_builder::XMLBuilder TableCellContent::build_into(xml_builder::XMLBuilder b) const {
  return std::visit([&](const auto& content) { return content.build_into(std::move(b)); }, *this);
}
std::string TableCellContent::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

TableCell TableCell::add_paragraph(paragraph::Paragraph paragraph) && {
  children.emplace_back(std::move(paragraph));
  return std::move(*this);
}

// The properties are always written, so a bare cell holds an empty `w:tcPr`.
// A cell must end in a paragraph, so one without content gets an empty one.
xml_builder::XMLBuilder TableCell::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_table_cell().add_child(property);
  if (children.empty()) {
    b = std::move(b).add_child(paragraph::Paragraph());
  } else {
    b = std::move(b).add_children(children);
  }
  return std::move(b).close();
}
std::string TableCell::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell
