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
xml_builder::XMLBuilder RunProperty::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_run_property();
  if (style_) b = std::move(b).add_child(rpe::RunStyle{*style_});
  if (run_fonts) b = std::move(b).add_child(*run_fonts);
  if (bold) b = std::move(b).add_child(rpe::Bold{*bold});
  if (bold_cs) b = std::move(b).add_child(rpe::BoldCs{});
  if (italic) b = std::move(b).add_child(rpe::Italic{*italic});
  if (italic_cs) b = std::move(b).add_child(rpe::ItalicCs{});
  if (strike) b = std::move(b).add_child(rpe::Strike{*strike});
  if (vanish) b = std::move(b).add_child(rpe::Vanish{});
  if (color_) b = std::move(b).add_child(rpe::Color{*color_});
  if (sz) b = std::move(b).add_child(rpe::Sz{*sz});
  if (sz_cs) b = std::move(b).add_child(rpe::SzCs{*sz_cs});
  if (highlight) b = std::move(b).add_child(rpe::Highlight{*highlight});
  if (underline) b = std::move(b).add_child(rpe::Underline{*underline});
  if (vert_align) b = std::move(b).add_child(rpe::VertAlign{*vert_align});
  if (rtl) b = std::move(b).add_child(rpe::Rtl{*rtl});
  return std::move(b).close();
}
std::string RunProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::run_property
