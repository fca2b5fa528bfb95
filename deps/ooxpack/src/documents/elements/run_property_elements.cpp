/*
 * Single-element writers for the pieces of run formatting. Each type forwards its value to one
 * builder method, and build runs the same step on a fresh builder to return that element alone.
 * They fall into three groups: flags with a value, markers without one, and numbers or text. Text
 * is escaped here, before the builder gets it.
 */
#include "ooxpack/documents/elements/run_property_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_elements {

using escape::escape;
using xml_builder::XMLBuilder;

xml_builder::XMLBuilder Bold::build_into(xml_builder::XMLBuilder b) const {
  // False is forwarded as well as true: in WordprocessingML an explicit false can switch off bold
  // that a style turned on.
  return std::move(b).b(value);
}
std::string Bold::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Italic::build_into(xml_builder::XMLBuilder b) const {
  // As with bold, the flag is passed on in both states.
  return std::move(b).i(value);
}
std::string Italic::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Strike::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).strike(value);
}
std::string Strike::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Rtl::build_into(xml_builder::XMLBuilder b) const {
  // Marks the run as right-to-left text when true; false is passed on as well.
  return std::move(b).rtl(value);
}
std::string Rtl::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder BoldCs::build_into(xml_builder::XMLBuilder b) const {
  // The complex-script counterpart of Bold takes no value, so it can turn bold on but cannot state
  // that it is off.
  return std::move(b).b_cs();
}
std::string BoldCs::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder ItalicCs::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).i_cs();
}
std::string ItalicCs::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Vanish::build_into(xml_builder::XMLBuilder b) const {
  // Hidden text is a bare marker too: to leave the run visible, do not add this element.
  return std::move(b).vanish();
}
std::string Vanish::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Sz::build_into(xml_builder::XMLBuilder b) const {
  // WordprocessingML counts font sizes in half-points, so 24 stands for 12 pt. No conversion
  // happens here; the caller supplies half-points.
  return std::move(b).sz(value);
}
std::string Sz::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder SzCs::build_into(xml_builder::XMLBuilder b) const {
  // The size for complex scripts, in the same unit, is separate from Sz: setting one does not set
  // the other.
  return std::move(b).sz_cs(value);
}
std::string SzCs::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Color::build_into(xml_builder::XMLBuilder b) const {
  // The value is only escaped, not checked for being a valid colour.
  return std::move(b).color(escape(value));
}
std::string Color::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Highlight::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).highlight(escape(value));
}
std::string Highlight::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder Underline::build_into(xml_builder::XMLBuilder b) const {
  // Expects the schema's word for the line style, such as "single"; an unknown word would pass
  // through unchecked.
  return std::move(b).underline(escape(value));
}
std::string Underline::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder RunStyle::build_into(xml_builder::XMLBuilder b) const {
  // Names a style by its id, which should match the style_id of a Style in the same document.
  return std::move(b).run_style(escape(value));
}
std::string RunStyle::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder VertAlign::build_into(xml_builder::XMLBuilder b) const {
  // Takes a word such as "superscript" or "subscript".
  return std::move(b).vert_align(escape(value));
}
std::string VertAlign::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::run_property_elements
