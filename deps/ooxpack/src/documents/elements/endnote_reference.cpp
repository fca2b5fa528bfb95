#include "ooxpack/documents/elements/endnote_reference.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote_reference {

std::string EndnoteReference::build() const {
  return xml_builder::XMLBuilder().endnote_reference(std::to_string(id)).into_bytes();
}

}  // namespace ooxpack::documents::elements::endnote_reference
