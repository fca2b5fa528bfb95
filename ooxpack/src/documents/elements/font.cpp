#include "ooxpack/documents/elements/font.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::font {

// Each property on a line of its own.
void Font::write_into(xml_builder::Buffer& out) const {
  out.append("<w:font");
  xml_builder::append_attribute(out, "w:name", name);
  out.append(">\n  ");
  xml_builder::append_value_element(out, "w:charset", charset);
  out.append("\n  ");
  xml_builder::append_value_element(out, "w:family", family);
  out.append("\n  <w:pitch w:val=\"");
  out.append(FONT_PITCH_WORDS[static_cast<std::size_t>(pitch)]);
  out.append("\" />\n</w:font>");
}
std::string Font::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::font
