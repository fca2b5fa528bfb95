#include "ooxpack/documents/elements/numbering.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering {

std::string Numbering::build() const {
  return xml_builder::XMLBuilder()
      .open_num(std::to_string(num_id))
      .abstract_num_id(std::to_string(abstract_num_id))
      .add_children(level_overrides)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::numbering
