#include "ooxpack/documents/elements/math.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::math {

std::string Math::build() const {
  return xml_builder::XMLBuilder().math(text).into_bytes();
}

}  // namespace ooxpack::documents::elements::math
