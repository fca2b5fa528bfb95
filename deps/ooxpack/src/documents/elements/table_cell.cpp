#include "ooxpack/documents/elements/table_cell.hpp"

#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell {

xml_builder::XMLBuilder TableCellContent::build_into(xml_builder::XMLBuilder b) const {
  if (const auto* nested = std::get_if<NestedTable>(this))
    return (*nested)->build_into(std::move(b));
  return std::move(b).add_child(std::get<paragraph::Paragraph>(*this));
}
std::string TableCellContent::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

TableCell TableCell::add_paragraph(paragraph::Paragraph paragraph) && {
  children.emplace_back(std::move(paragraph));
  return std::move(*this);
}

TableCell TableCell::add_table(table::Table table) && {
  children.emplace_back(NestedTable(std::move(table)));
  return std::move(*this);
}

// The properties are always written, so a bare cell holds an empty `w:tcPr`.
// A cell must end in a paragraph, so one without content, or whose content
// ends in a table, gets an empty one.
xml_builder::XMLBuilder TableCell::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_table_cell().add_child(property);
  b = std::move(b).add_children(children);
  if (children.empty() || std::holds_alternative<NestedTable>(children.back())) {
    b = std::move(b).add_child(paragraph::Paragraph());
  }
  return std::move(b).close();
}
std::string TableCell::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell
