/*
 * Holds a run's formatting and appends it as one `w:rPr` element straight to an output buffer,
 * without passing an XMLBuilder along. Fields that are not set write nothing, and the rest follow
 * in a fixed order.
 */
#include "ooxpack/documents/elements/run_property.hpp"

#include "ooxpack/documents/elements/run_property_elements.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property {

namespace rpe = run_property_elements;

RunProperty RunProperty::color(std::string_view value) && {
  color_ = std::string(value);
  return std::move(*this);
}

RunProperty RunProperty::style(std::string_view id) && {
  style_ = std::string(id);
  return std::move(*this);
}

// The children in the schema's order.
void RunProperty::write_into(xml_builder::Buffer& out) const {
  out.append("<w:rPr>");
  // The offset just past the start tag. append_end needs it to finish the element, so it must be
  // taken before any child is written.
  const std::size_t content = out.size();
  // The text fields use static write functions that take the stored string directly, so no element
  // object is made for them.
  if (style_) rpe::RunStyle::write(out, *style_);
  if (run_fonts) run_fonts->write_into(out);
  // A stored false is written too; only an absent value skips the element.
  if (bold) rpe::Bold{*bold}.write_into(out);
  if (bold_cs) rpe::BoldCs{}.write_into(out);
  if (italic) rpe::Italic{*italic}.write_into(out);
  if (italic_cs) rpe::ItalicCs{}.write_into(out);
  if (strike) rpe::Strike{*strike}.write_into(out);
  if (vanish) rpe::Vanish{}.write_into(out);
  if (color_) rpe::Color::write(out, *color_);
  if (sz) rpe::Sz{*sz}.write_into(out);
  if (sz_cs) rpe::SzCs{*sz_cs}.write_into(out);
  if (highlight) rpe::Highlight::write(out, *highlight);
  if (underline) rpe::Underline::write(out, *underline);
  if (vert_align) rpe::VertAlign::write(out, *vert_align);
  if (rtl) rpe::Rtl{*rtl}.write_into(out);
  xml_builder::append_end(out, content, "w:rPr");
}
std::string RunProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::run_property
