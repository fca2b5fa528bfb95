/*
 * Writes the spacing before and after a paragraph as one element. A missing distance is written as
 * 0, not left out.
 */
#include "ooxpack/documents/elements/spacing.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::spacing {

xml_builder::XMLBuilder Spacing::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).spacing(before.value_or(0), after.value_or(0));
}
std::string Spacing::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::spacing
