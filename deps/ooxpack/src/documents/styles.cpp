#include "ooxpack/documents/styles.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::styles {

Styles Styles::add_style(elements::style::Style style) && {
  styles.push_back(std::move(style));
  return std::move(*this);
}

std::string Styles::build() const {
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_styles()
      .add_child(doc_defaults)
      .add_children(styles)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::styles
