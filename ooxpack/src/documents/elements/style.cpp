#include "ooxpack/documents/elements/style.hpp"

#include "ooxpack/documents/elements/style_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style {

namespace se = style_elements;

Style::Style(std::string_view style_id, StyleType style_type)
    : style_id(style_id), style_type(style_type) {}

Style Style::name(std::string_view value) && {
  name_ = std::string(value);
  return std::move(*this);
}

Style Style::based_on(std::string_view id) && {
  based_on_ = std::string(id);
  return std::move(*this);
}

Style Style::next(std::string_view id) && {
  next_ = std::string(id);
  return std::move(*this);
}

Style Style::run_fonts(run_fonts::RunFonts fonts) && {
  run_property.run_fonts = std::move(fonts);
  return std::move(*this);
}

// Children in the schema's order: name, parent, next style, quick-format
// mark, paragraph and run properties.
void Style::write_into(xml_builder::Buffer& out) const {
  out.append("<w:style w:type=\"");
  out.append(types::style_type::word(style_type));
  out.push_back('"');
  xml_builder::append_attribute(out, "w:styleId", style_id);
  out.push_back('>');
  se::Name{name_}.write_into(out);
  if (based_on_) se::BasedOn{*based_on_}.write_into(out);
  se::Next{next_}.write_into(out);
  se::QFormat{}.write_into(out);
  paragraph_property.write_into(out);
  run_property.write_into(out);
  out.append("</w:style>");
}
std::string Style::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::style
