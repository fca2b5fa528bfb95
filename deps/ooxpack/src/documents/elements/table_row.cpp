#include "ooxpack/documents/elements/table_row.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_row {

std::string TableRowProperty::build() const {
  return xml_builder::XMLBuilder().open_table_row_property().close().into_bytes();
}

std::string TableRow::build() const {
  return xml_builder::XMLBuilder()
      .open_table_row()
      .add_child(property)
      .add_children(cells)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::table_row
