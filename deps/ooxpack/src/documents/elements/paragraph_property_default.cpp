#include "ooxpack/documents/elements/paragraph_property_default.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::paragraph_property_default {

std::string ParagraphPropertyDefault::build() const {
  return xml_builder::XMLBuilder()
      .open_paragraph_property_default()
      .add_child(paragraph_property)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::paragraph_property_default
