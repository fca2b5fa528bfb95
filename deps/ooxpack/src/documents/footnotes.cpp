#include "ooxpack/documents/footnotes.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::footnotes {

std::string Footnotes::build() const {
  return xml_builder::XMLBuilder()
      .declaration(true)
      .open_footnotes()
      .add_children(footnotes)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::footnotes
