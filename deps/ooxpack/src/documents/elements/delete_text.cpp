#include "ooxpack/documents/elements/delete_text.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::delete_text {

std::string DeleteText::build() const {
  return xml_builder::XMLBuilder().delete_text(escape::escape(text), true).into_bytes();
}

}  // namespace ooxpack::documents::elements::delete_text
