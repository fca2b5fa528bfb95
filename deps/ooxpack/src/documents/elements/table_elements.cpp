/*
 * Single-element writers for table measures and flags, used as children of larger table elements.
 * The three widths share one pattern: a number with a fixed unit. build returns an element alone
 * as text.
 */
#include "ooxpack/documents/elements/table_elements.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_elements {

using types::width_type::WidthType;
using xml_builder::XMLBuilder;

xml_builder::XMLBuilder TableWidth::build_into(xml_builder::XMLBuilder b) const {
  // The unit is fixed to twentieths of a point, so a value of 5000 means 250 pt; callers must
  // convert other units first.
  return std::move(b).table_width(value, WidthType::Dxa);
}
std::string TableWidth::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder TableIndent::build_into(xml_builder::XMLBuilder b) const {
  // Uses the same unit as the width, so the two can be compared directly.
  return std::move(b).table_indent(value, WidthType::Dxa);
}
std::string TableIndent::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder TableCellWidth::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).table_cell_width(value, WidthType::Dxa);
}
std::string TableCellWidth::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder TableLook::build_into(xml_builder::XMLBuilder b) const {
  // Only the first-row flag can be chosen here; it is passed as the text "1" or "0".
  return std::move(b).table_look(first_row ? "1" : "0");
}
std::string TableLook::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder GridSpan::build_into(xml_builder::XMLBuilder b) const {
  // The span is passed on unchecked, so it should be at least 1 and fit the table's grid.
  return std::move(b).grid_span(value);
}
std::string GridSpan::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_elements
