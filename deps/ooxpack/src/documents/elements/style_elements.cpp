#include "ooxpack/documents/elements/style_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::style_elements {

using escape::escape;
using xml_builder::XMLBuilder;

std::string Name::build() const {
  return XMLBuilder().name(escape(value)).into_bytes();
}
std::string BasedOn::build() const {
  return XMLBuilder().based_on(escape(value)).into_bytes();
}
std::string Next::build() const {
  return XMLBuilder().next(escape(value)).into_bytes();
}
std::string QFormat::build() const {
  return XMLBuilder().q_format().into_bytes();
}

}  // namespace ooxpack::documents::elements::style_elements
