#include "ooxpack/documents/elements/vertical_merge.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_merge {

std::string VMerge::build() const {
  return xml_builder::XMLBuilder()
      .vertical_merge(VMERGE_TYPE_WORDS[static_cast<std::size_t>(merge_type)])
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::vertical_merge
