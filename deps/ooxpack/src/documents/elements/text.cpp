#include "ooxpack/documents/elements/text.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::text {

std::string Text::build() const {
  return xml_builder::XMLBuilder().text(escape::escape(text), preserve_space).into_bytes();
}

}  // namespace ooxpack::documents::elements::text
