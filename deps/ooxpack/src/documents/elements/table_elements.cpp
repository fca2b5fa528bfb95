#include "ooxpack/documents/elements/table_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_elements {

using types::width_type::WidthType;
using xml_builder::XMLBuilder;

std::string TableWidth::build() const {
  return XMLBuilder().table_width(value, WidthType::Dxa).into_bytes();
}
std::string TableIndent::build() const {
  return XMLBuilder().table_indent(value, WidthType::Dxa).into_bytes();
}
std::string TableCellWidth::build() const {
  return XMLBuilder().table_cell_width(value, WidthType::Dxa).into_bytes();
}
std::string TableLook::build() const {
  return XMLBuilder().table_look(first_row ? "1" : "0").into_bytes();
}
std::string GridSpan::build() const {
  return XMLBuilder().grid_span(value).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_elements
