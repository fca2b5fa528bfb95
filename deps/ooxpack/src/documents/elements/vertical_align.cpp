#include "ooxpack/documents/elements/vertical_align.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_align {

std::string VAlign::build() const {
  return xml_builder::XMLBuilder()
      .vertical_align(VALIGN_TYPE_WORDS[static_cast<std::size_t>(align_type)])
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::vertical_align
