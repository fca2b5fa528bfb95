#include "ooxpack/documents/elements/vertical_merge.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_merge {

void VMerge::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:vMerge",
                                    VMERGE_TYPE_WORDS[static_cast<std::size_t>(merge_type)]);
}
std::string VMerge::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::vertical_merge
