/*
 * Writes a table's properties as one element: width, justification, borders, margins and look are
 * put out every time, the indent only when one is set.
 */
#include "ooxpack/documents/elements/table_property.hpp"

#include "ooxpack/documents/elements/paragraph_property_elements.hpp"
#include "ooxpack/documents/elements/table_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::table_property {

using types::width_type::low32;

TableProperty TableProperty::align(TableAlignmentType type) && {
  // The word is stored, not the enum: the enum's number is the index into TABLE_ALIGNMENT_WORDS,
  // so both must keep the same order.
  align_ = std::string(TABLE_ALIGNMENT_WORDS[static_cast<std::size_t>(type)]);
  return std::move(*this);
}

// Widths are written as "dxa" whatever unit they were stored with.
xml_builder::XMLBuilder TableProperty::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b)
          .open_table_property()
          .add_child(table_elements::TableWidth{low32(width.value)})
          .add_child(paragraph_property_elements::Justification{align_})
          .add_child(borders)
          .add_child(margins);
  // An unset indent leaves the element out altogether, which differs from writing an indent of 0.
  if (indent) b = std::move(b).add_child(table_elements::TableIndent{low32(indent->value)});
  return std::move(b).add_child(table_elements::TableLook{true}).close();
}
std::string TableProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::table_property
