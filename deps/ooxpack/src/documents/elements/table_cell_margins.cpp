/*
 * Writes the four margins of a table cell inside one element. All of them are written, zeros
 * included.
 */
#include "ooxpack/documents/elements/table_cell_margins.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_margins {

using types::width_type::low32;
using types::width_type::WidthType;

xml_builder::XMLBuilder TableCellMargins::build_into(xml_builder::XMLBuilder b) const {
  // Each margin becomes a signed 64-bit number and then goes through low32. Dxa means twentieths
  // of a point, so a margin of 100 is 5 pt.
  return std::move(b)
      .open_table_cell_margins()
      .margin_top(low32(static_cast<std::int64_t>(top)), WidthType::Dxa)
      .margin_left(low32(static_cast<std::int64_t>(left)), WidthType::Dxa)
      .margin_bottom(low32(static_cast<std::int64_t>(bottom)), WidthType::Dxa)
      .margin_right(low32(static_cast<std::int64_t>(right)), WidthType::Dxa)
      .close();
}
std::string TableCellMargins::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell_margins
