#include "ooxpack/documents/elements/footnote_reference.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote_reference {

std::string FootnoteReference::build() const {
  return xml_builder::XMLBuilder().footnote_reference(std::to_string(id)).into_bytes();
}

}  // namespace ooxpack::documents::elements::footnote_reference
