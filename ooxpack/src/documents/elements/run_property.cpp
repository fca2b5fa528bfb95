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

namespace {

std::optional<std::string_view> viewed(const OptionalBox<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

// The children in the schema's order. Most runs have none: their empty
// element is written at once.
void RunFormat::write_into(xml_builder::Buffer& out) const {
  if (!style && run_fonts == nullptr && !bold && !bold_cs && !italic && !italic_cs && !strike &&
      !vanish && !color && !sz && !sz_cs && !highlight && !underline && !vert_align && !rtl) {
    out.append("<w:rPr />");
    return;
  }
  out.append("<w:rPr>");
  const std::size_t content = out.size();
  if (style) rpe::RunStyle::write(out, *style);
  if (run_fonts) run_fonts->write_into(out);
  if (bold) rpe::Bold{*bold}.write_into(out);
  if (bold_cs) rpe::BoldCs{}.write_into(out);
  if (italic) rpe::Italic{*italic}.write_into(out);
  if (italic_cs) rpe::ItalicCs{}.write_into(out);
  if (strike) rpe::Strike{*strike}.write_into(out);
  if (vanish) rpe::Vanish{}.write_into(out);
  if (color) rpe::Color::write(out, *color);
  if (sz) rpe::Sz{*sz}.write_into(out);
  if (sz_cs) rpe::SzCs{*sz_cs}.write_into(out);
  if (highlight) rpe::Highlight::write(out, *highlight);
  if (underline) rpe::Underline::write(out, *underline);
  if (vert_align) rpe::VertAlign::write(out, *vert_align);
  if (rtl) rpe::Rtl{*rtl}.write_into(out);
  xml_builder::append_end(out, content, "w:rPr");
}

RunFormat RunProperty::format() const {
  return RunFormat{viewed(style_),
                   run_fonts ? &*run_fonts : nullptr,
                   bold,
                   bold_cs,
                   italic,
                   italic_cs,
                   strike,
                   vanish,
                   viewed(color_),
                   sz,
                   sz_cs,
                   viewed(highlight),
                   viewed(underline),
                   viewed(vert_align),
                   rtl};
}

void RunProperty::write_into(xml_builder::Buffer& out) const {
  format().write_into(out);
}
std::string RunProperty::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::run_property
