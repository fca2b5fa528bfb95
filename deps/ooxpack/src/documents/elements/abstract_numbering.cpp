/*
 * Writes one abstract numbering definition: its id, a multilevel type that is the same for every
 * definition, and then its levels. Numbering instances refer to it by this id.
 */
#include "ooxpack/documents/elements/abstract_numbering.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::abstract_numbering {

xml_builder::XMLBuilder AbstractNumbering::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b)
      .open_abstract_num(std::to_string(abstract_num_id))
      .multilevel_type("multilevel")
      .add_children(levels)
      .close();
}
std::string AbstractNumbering::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::abstract_numbering
