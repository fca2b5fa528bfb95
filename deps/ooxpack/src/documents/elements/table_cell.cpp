#include "ooxpack/documents/elements/table_cell.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell {

std::string TableCellContent::build() const {
  return std::visit([](const auto& content) { return content.build(); }, *this);
}

TableCell TableCell::add_paragraph(paragraph::Paragraph paragraph) && {
  children.emplace_back(std::move(paragraph));
  return std::move(*this);
}

// The properties are always written, so a bare cell holds an empty `w:tcPr`.
// A cell must end in a paragraph, so one without content gets an empty one.
std::string TableCell::build() const {
  xml_builder::XMLBuilder b = xml_builder::XMLBuilder().open_table_cell().add_child(property);
  if (children.empty()) {
    b = std::move(b).add_child(paragraph::Paragraph());
  } else {
    b = std::move(b).add_children(children);
  }
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell
