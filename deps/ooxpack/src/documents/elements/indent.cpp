#include "ooxpack/documents/elements/indent.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::indent {

xml_builder::XMLBuilder Indent::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).indent(start, special_indent, end.value_or(0), start_chars);
}
std::string Indent::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::indent
