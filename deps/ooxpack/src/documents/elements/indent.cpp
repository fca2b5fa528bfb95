/*
 * Writes the indentation of a paragraph as attributes of a single element, appended straight to
 * the buffer. A start of 720 with a hanging indent of 360 gives left 720, right 0 and hanging 360.
 */
#include "ooxpack/documents/elements/indent.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::indent {

namespace {

void append_attribute(xml_builder::Buffer& out, std::string_view name, std::int32_t value) {
  out.push_back(' ');
  out.append(name);
  out.append("=\"");
  xml_builder::append_decimal(out, value);
  out.push_back('"');
}

}  // namespace

// The start and end are always written, 0 when absent.
void Indent::write_into(xml_builder::Buffer& out) const {
  out.append("<w:ind");
  append_attribute(out, "w:left", start.value_or(0));
  append_attribute(out, "w:right", end.value_or(0));
  if (start_chars) append_attribute(out, "w:leftChars", *start_chars);
  if (special_indent) {
    // Hanging and first-line indents share one field, so at most one of the two attributes is
    // written; every kind other than Hanging counts as first line.
    const bool hanging = special_indent->kind == types::special_indent::SpecialIndentKind::Hanging;
    append_attribute(out, hanging ? "w:hanging" : "w:firstLine", special_indent->value);
  }
  out.append(" />");
}
std::string Indent::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::indent
