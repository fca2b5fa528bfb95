#include "ooxpack/documents/elements/vertical_align.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::vertical_align {

void VAlign::write_into(xml_builder::Buffer& out) const {
  xml_builder::append_value_element(out, "w:vAlign",
                                    VALIGN_TYPE_WORDS[static_cast<std::size_t>(align_type)]);
}
std::string VAlign::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::vertical_align
