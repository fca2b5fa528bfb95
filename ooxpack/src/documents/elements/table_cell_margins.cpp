#include "ooxpack/documents/elements/table_cell_margins.hpp"

#include "ooxpack/types/width_type.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_cell_margins {

namespace {

void append_margin(xml_builder::Buffer& out, std::string_view name, std::uint64_t value) {
  out.append("\n  <");
  out.append(name);
  out.append(R"( w:w=")");
  xml_builder::append_decimal(out, types::width_type::low32(static_cast<std::int64_t>(value)));
  out.append(R"(" w:type="dxa" />)");
}

}  // namespace

// Each margin on a line of its own, as the builder lays out nested markup.
void TableCellMargins::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tblCellMar>");
  append_margin(out, "w:top", top);
  append_margin(out, "w:left", left);
  append_margin(out, "w:bottom", bottom);
  append_margin(out, "w:right", right);
  out.append("\n</w:tblCellMar>");
}
std::string TableCellMargins::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_cell_margins
