/*
 * Writes a break whose type word is looked up by enumerator value, so BREAK_TYPE_WORDS must follow
 * the order of the enumeration.
 */
#include "ooxpack/documents/elements/br.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::br {

xml_builder::XMLBuilder Break::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).br(BREAK_TYPE_WORDS[static_cast<std::size_t>(break_type)]);
}
std::string Break::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::br
