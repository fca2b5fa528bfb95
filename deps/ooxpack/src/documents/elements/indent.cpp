#include "ooxpack/documents/elements/indent.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::indent {

std::string Indent::build() const {
  return xml_builder::XMLBuilder()
      .indent(start, special_indent, end.value_or(0), start_chars)
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::indent
