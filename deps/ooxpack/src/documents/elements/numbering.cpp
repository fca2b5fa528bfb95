/*
 * Writes a numbering instance, which ties its own id to an abstract definition. The reference
 * comes before the level overrides, as the schema orders them.
 */
#include "ooxpack/documents/elements/numbering.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering {

xml_builder::XMLBuilder Numbering::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_num(std::to_string(num_id))
      .abstract_num_id(std::to_string(abstract_num_id))
      .add_children(level_overrides)
      .close();
}
std::string Numbering::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::numbering
