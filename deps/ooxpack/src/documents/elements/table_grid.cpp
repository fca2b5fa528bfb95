/*
 * Writes a table's column widths as one grid element with a child per width, in list order; an
 * empty list gives a grid with no columns.
 */
#include "ooxpack/documents/elements/table_grid.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_grid {

xml_builder::XMLBuilder TableGrid::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_table_grid();
  for (const std::int64_t width : grid) {
    b = std::move(b).grid_column(types::width_type::low32(width),
                                 types::width_type::WidthType::Dxa);
  }
  return std::move(b).close();
}
std::string TableGrid::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_grid
