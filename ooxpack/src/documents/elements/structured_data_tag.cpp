#include "ooxpack/documents/elements/structured_data_tag.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::structured_data_tag {

// Code points of the ballot box with an X and of the empty ballot box.
constexpr std::string_view CHECKED_GLYPH = "2612";
constexpr std::string_view UNCHECKED_GLYPH = "2610";
constexpr std::string_view GLYPH_FONT = "MS Gothic";

// Its states on lines of their own, as the builder lays out nested markup.
void CheckBox::write_into(xml_builder::Buffer& out) const {
  out.append(checked ? "<w14:checkbox>\n  <w14:checked w14:val=\"1\" />"
                     : "<w14:checkbox>\n  <w14:checked w14:val=\"0\" />");
  for (const auto& [name, glyph] :
       {std::pair{"checkedState", CHECKED_GLYPH}, std::pair{"uncheckedState", UNCHECKED_GLYPH}}) {
    out.append("\n  <w14:");
    out.append(name);
    out.append(R"( w14:val=")");
    out.append(glyph);
    out.append(R"(" w14:font=")");
    out.append(GLYPH_FONT);
    out.append(R"(" />)");
  }
  out.append("\n</w14:checkbox>");
}
std::string CheckBox::build() const {
  return xml_builder::written(*this);
}

StructuredDataTag StructuredDataTag::add_run(run::Run run) && {
  children.push_back(std::move(run));
  return std::move(*this);
}

// Laid out as the builder lays out nested markup: the properties and the
// content on lines of their own, the id on a line of its own inside the
// properties, the check box and the runs written whole.
void StructuredDataTag::write_into(xml_builder::Buffer& out) const {
  out.append("<w:sdt>\n  <w:sdtPr>");
  const std::size_t properties = out.size();
  if (id) {
    out.append(R"(
    <w:id w:val=")");
    xml_builder::append_decimal(out, *id);
    out.append(R"(" />)");
  }
  if (check_box) {
    check_box->write_into(out);
    out.append("</w:sdtPr>");
  } else {
    if (out.size() != properties) out.append("\n  ");
    xml_builder::append_end(out, properties, "w:sdtPr");
  }
  out.append("\n  <w:sdtContent>");
  const std::size_t content = out.size();
  for (const run::Run& run : children) run.write_into(out);
  xml_builder::append_end(out, content, "w:sdtContent");
  out.append("\n</w:sdt>");
}
std::string StructuredDataTag::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::structured_data_tag
