#include "ooxpack/documents/elements/spacing.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::spacing {

std::string Spacing::build() const {
  return xml_builder::XMLBuilder().spacing(before.value_or(0), after.value_or(0)).into_bytes();
}

}  // namespace ooxpack::documents::elements::spacing
