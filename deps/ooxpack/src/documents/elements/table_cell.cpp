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
std::string TableCell::build() const {
  return xml_builder::XMLBuilder()
      .open_table_cell()
      .add_child(property)
      .add_children(children)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell
