#include "ooxpack/documents/elements/table.hpp"

#include "ooxpack/documents/elements/table_grid.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table {

void Table::write_into(xml_builder::Buffer& out) const {
  write_start(out);
  for (const table_row::TableRow& row : rows) row.write_into(out);
  write_end(out);
}

void Table::write_start(xml_builder::Buffer& out) const {
  out.append("<w:tbl>");
  property.write_into(out);
  table_grid::TableGrid{grid}.write_into(out);
}

void Table::write_end(xml_builder::Buffer& out) {
  out.append("</w:tbl>");
}
std::string Table::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table
