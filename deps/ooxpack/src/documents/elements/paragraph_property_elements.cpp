#include "ooxpack/documents/elements/paragraph_property_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_elements {

using xml_builder::XMLBuilder;

std::string ParagraphStyle::build() const {
  return XMLBuilder().paragraph_style(escape::escape(value)).into_bytes();
}
std::string Justification::build() const {
  return XMLBuilder().justification(escape::escape(value)).into_bytes();
}
std::string Bidi::build() const {
  return XMLBuilder().bidi(value).into_bytes();
}
std::string ContextualSpacing::build() const {
  return XMLBuilder().contextual_spacing().into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_property_elements
