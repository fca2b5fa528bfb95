#include "ooxpack/documents/elements/doc_defaults.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::doc_defaults {

std::string DocDefaults::build() const {
  return xml_builder::XMLBuilder()
      .open_doc_defaults()
      .add_child(run_property_default)
      .add_child(paragraph_property_default)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::doc_defaults
