#include "ooxpack/documents/elements/indent.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::indent {

// The start and end are always written, 0 when absent.
void Indent::write_into(xml_builder::Buffer& out) const {
  out.append("<w:ind");
  xml_builder::append_number_attribute(out, "w:left", start.value_or(0));
  xml_builder::append_number_attribute(out, "w:right", end.value_or(0));
  if (start_chars) xml_builder::append_number_attribute(out, "w:leftChars", *start_chars);
  if (special_indent) {
    const bool hanging = special_indent->kind == types::special_indent::SpecialIndentKind::Hanging;
    xml_builder::append_number_attribute(out, hanging ? "w:hanging" : "w:firstLine",
                                         special_indent->value);
  }
  out.append(" />");
}
std::string Indent::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::indent
