#include "ooxpack/documents/elements/numbering_property.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering_property {

std::string NumId::build() const {
  return xml_builder::XMLBuilder().num_id(value).into_bytes();
}

std::string IndentLevel::build() const {
  return xml_builder::XMLBuilder().indent_level(value).into_bytes();
}

// The list instance is written before the level.
std::string NumberingProperty::build() const {
  xml_builder::XMLBuilder b = xml_builder::XMLBuilder().open_numbering_property();
  if (num_id) b = std::move(b).add_child(NumId{*num_id});
  if (ilvl) b = std::move(b).add_child(IndentLevel{*ilvl});
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::elements::numbering_property
