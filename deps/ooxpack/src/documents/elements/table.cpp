/*
 * Writes a table as its properties, then the column grid, then the rows. The schema wants them in
 * this order, and the grid is written even when no columns were given.
 */
#include "ooxpack/documents/elements/table.hpp"

#include "ooxpack/documents/elements/table_grid.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table {

xml_builder::XMLBuilder Table::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_table()
      .add_child(property)
      .add_child(table_grid::TableGrid{grid})
      .add_children(rows)
      .close();
}
std::string Table::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table
