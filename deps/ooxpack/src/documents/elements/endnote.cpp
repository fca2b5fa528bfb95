#include "ooxpack/documents/elements/endnote.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::endnote {

std::string Endnote::build() const {
  return xml_builder::XMLBuilder()
      .open_endnote(std::to_string(id))
      .add_children(children)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::endnote
