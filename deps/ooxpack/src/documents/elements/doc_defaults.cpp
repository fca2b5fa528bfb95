/*
 * Writes the document-wide defaults that styles build on. Both parts are always written, the run
 * defaults before the paragraph defaults, which is the order the schema sets.
 */
#include "ooxpack/documents/elements/doc_defaults.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::doc_defaults {

xml_builder::XMLBuilder DocDefaults::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_doc_defaults()
      .add_child(run_property_default)
      .add_child(paragraph_property_default)
      .close();
}
std::string DocDefaults::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::doc_defaults
