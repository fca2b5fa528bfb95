/*
 * Writes a formula from its text, as display math when the flag is set and as inline math
 * otherwise.
 */
#include "ooxpack/documents/elements/math.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::math {

xml_builder::XMLBuilder Math::build_into(xml_builder::XMLBuilder b) const {
  return display ? std::move(b).display_math(text) : std::move(b).math(text);
}
std::string Math::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::math
