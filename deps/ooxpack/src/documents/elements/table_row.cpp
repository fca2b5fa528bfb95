#include "ooxpack/documents/elements/table_row.hpp"

// A cell can hold a table: destroying a row needs the whole table type.
#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_row {

xml_builder::XMLBuilder TableRowProperty::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).open_table_row_property().close();
}
std::string TableRowProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

xml_builder::XMLBuilder TableRow::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).open_table_row().add_child(property).add_children(cells).close();
}
std::string TableRow::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_row
