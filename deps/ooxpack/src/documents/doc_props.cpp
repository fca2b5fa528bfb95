/*
 * Builds the two property parts of the package together: the extended properties, whose root is
 * opened and closed here without children, and the core properties, which build themselves.
 */
#include "ooxpack/documents/doc_props.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::doc_props {

XMLDocProps DocProps::build() const {
  std::string app =
      xml_builder::XMLBuilder()
          .declaration(true)
          .open_properties(
              "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
              "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes")
          .close()
          .into_bytes();
  return XMLDocProps{std::move(app), core.build()};
}

}  // namespace ooxpack::documents::doc_props
