#include "ooxpack/documents/elements/run_property_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::run_property_elements {

using escape::escape;
using xml_builder::XMLBuilder;

std::string Bold::build() const {
  return XMLBuilder().b(value).into_bytes();
}
std::string Italic::build() const {
  return XMLBuilder().i(value).into_bytes();
}
std::string Strike::build() const {
  return XMLBuilder().strike(value).into_bytes();
}
std::string Rtl::build() const {
  return XMLBuilder().rtl(value).into_bytes();
}
std::string BoldCs::build() const {
  return XMLBuilder().b_cs().into_bytes();
}
std::string ItalicCs::build() const {
  return XMLBuilder().i_cs().into_bytes();
}
std::string Vanish::build() const {
  return XMLBuilder().vanish().into_bytes();
}
std::string Sz::build() const {
  return XMLBuilder().sz(value).into_bytes();
}
std::string SzCs::build() const {
  return XMLBuilder().sz_cs(value).into_bytes();
}
std::string Color::build() const {
  return XMLBuilder().color(escape(value)).into_bytes();
}
std::string Highlight::build() const {
  return XMLBuilder().highlight(escape(value)).into_bytes();
}
std::string Underline::build() const {
  return XMLBuilder().underline(escape(value)).into_bytes();
}
std::string RunStyle::build() const {
  return XMLBuilder().run_style(escape(value)).into_bytes();
}
std::string VertAlign::build() const {
  return XMLBuilder().vert_align(escape(value)).into_bytes();
}

}  // namespace ooxpack::documents::elements::run_property_elements
