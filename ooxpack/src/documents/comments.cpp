#include "ooxpack/documents/comments.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::comments {

void Comments::write_into(xml_builder::Buffer& out) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Comments);
  for (const elements::comment::Comment& comment : comments) {
    xml_builder::append_part_child(out, comment);
  }
  xml_builder::end_part(out, content, PartRoot::Comments);
}
std::string Comments::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::comments
