#include "ooxpack/documents/elements/table_row.hpp"

// A cell can hold a table: destroying a row needs the whole table type.
#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_row {

void TableRowProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:trPr />");
}
std::string TableRowProperty::build() const {
  return xml_builder::written(*this);
}

void TableRow::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tr>");
  property.write_into(out);
  for (const table_cell::TableCell& cell : cells) cell.write_into(out);
  out.append("</w:tr>");
}
std::string TableRow::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_row
