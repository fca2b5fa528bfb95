#include "ooxpack/documents/elements/abstract_numbering.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::abstract_numbering {

std::string AbstractNumbering::build() const {
  return xml_builder::XMLBuilder()
      .open_abstract_num(std::to_string(abstract_num_id))
      .multilevel_type("multilevel")
      .add_children(levels)
      .close()
      .into_bytes();
}

}  // namespace ooxpack::documents::elements::abstract_numbering
