#include "ooxpack/documents/elements/table_grid.hpp"

#include "ooxpack/types/width_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_grid {

// Each column on a line of its own, as the builder lays out nested markup.
void TableGrid::write_into(xml_builder::Buffer& out) const {
  if (grid.empty()) {
    out.append("<w:tblGrid />");
    return;
  }
  out.append("<w:tblGrid>");
  for (const std::int64_t width : grid) {
    out.append(R"(
  <w:gridCol w:w=")");
    xml_builder::append_decimal(out, types::width_type::low32(width));
    out.append(R"(" w:type="dxa" />)");
  }
  out.append("\n</w:tblGrid>");
}
std::string TableGrid::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_grid
