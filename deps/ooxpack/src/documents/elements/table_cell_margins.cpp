#include "ooxpack/documents/elements/table_cell_margins.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_margins {

using types::width_type::low32;
using types::width_type::WidthType;

std::string TableCellMargins::build() const {
  return xml_builder::XMLBuilder()
      .open_table_cell_margins()
      .margin_top(low32(static_cast<std::int64_t>(top)), WidthType::Dxa)
      .margin_left(low32(static_cast<std::int64_t>(left)), WidthType::Dxa)
      .margin_bottom(low32(static_cast<std::int64_t>(bottom)), WidthType::Dxa)
      .margin_right(low32(static_cast<std::int64_t>(right)), WidthType::Dxa)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::table_cell_margins
