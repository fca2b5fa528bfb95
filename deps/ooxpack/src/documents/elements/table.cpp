#include "ooxpack/documents/elements/table.hpp"

#include "ooxpack/documents/elements/table_grid.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table {

std::string Table::build() const {
  return xml_builder::XMLBuilder()
      .open_table()
      .add_child(property)
      .add_child(table_grid::TableGrid{grid})
      .add_children(rows)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::table
