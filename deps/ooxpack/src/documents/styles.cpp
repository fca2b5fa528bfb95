/*
 * Collects styles and writes them as a complete XML part, with the document defaults ahead of the
 * styles, which keep the order they were added in.
 */
#include "ooxpack/documents/styles.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::styles {

// Consumes the object and hands it back, so calls can be chained.
Styles Styles::add_style(elements::style::Style style) && {
  styles.push_back(std::move(style));
  return std::move(*this);
}

xml_builder::XMLBuilder Styles::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .declaration(true)
      .open_styles()
      .add_child(doc_defaults)
      .add_children(styles)
      .close();
}
std::string Styles::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::styles
