#include "ooxpack/documents/elements/table_property.hpp"

#include "ooxpack/documents/elements/paragraph_property_elements.hpp"
#include "ooxpack/documents/elements/table_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_property {

using types::width_type::low32;

TableProperty TableProperty::align(TableAlignmentType type) && {
  align_ = std::string(TABLE_ALIGNMENT_WORDS[static_cast<std::size_t>(type)]);
  return std::move(*this);
}

// Widths are written as "dxa" whatever unit they were stored with.
void TableProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:tblPr>");
  table_elements::TableWidth{low32(width.value)}.write_into(out);
  paragraph_property_elements::Justification::write(out, align_);
  // The schema puts the indentation after the alignment, before the borders.
  if (indent) table_elements::TableIndent{low32(indent->value)}.write_into(out);
  borders.write_into(out);
  margins.write_into(out);
  table_elements::TableLook{true}.write_into(out);
  out.append("</w:tblPr>");
}
std::string TableProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::table_property
