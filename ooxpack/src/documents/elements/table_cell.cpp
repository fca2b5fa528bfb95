#include "ooxpack/documents/elements/table_cell.hpp"

#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell {

void TableCellContent::write_into(xml_builder::Buffer& out) const {
  if (const auto* nested = std::get_if<NestedTable>(this)) {
    (*nested)->write_into(out);
  } else {
    std::get<paragraph::Paragraph>(*this).write_into(out);
  }
}
std::string TableCellContent::build() const {
  return xml_builder::written(*this);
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
void TableCell::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tc>");
  property.write_into(out);
  for (const TableCellContent& content : children) content.write_into(out);
  if (children.empty() || std::holds_alternative<NestedTable>(children.back())) {
    paragraph::Paragraph().write_into(out);
  }
  out.append("</w:tc>");
}
std::string TableCell::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_cell
