/*
 * Writes the seven page margins as one XML element, turning the distances into decimal text for
 * the builder.
 */
#include "ooxpack/documents/elements/page_margin.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::page_margin {

xml_builder::XMLBuilder PageMargin::build_into(xml_builder::XMLBuilder b) const {
  using std::to_string;
  // The builder takes seven strings by position, so swapping two of them would still compile.
  return std::move(b).page_margin(to_string(top), to_string(right), to_string(bottom),
                                  to_string(left), to_string(header), to_string(footer),
                                  to_string(gutter));
}
std::string PageMargin::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::page_margin
