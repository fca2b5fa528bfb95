#include "ooxpack/documents/elements/table_row.hpp"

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
