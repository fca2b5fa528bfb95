/*
 * Writes the numbering of a paragraph: which list instance it belongs to and at which level. The
 * property wraps its two optional numbers in their own elements only at the time of writing.
 */
#include "ooxpack/documents/elements/numbering_property.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering_property {

xml_builder::XMLBuilder NumId::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).num_id(value);
}
std::string NumId::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

xml_builder::XMLBuilder IndentLevel::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).indent_level(value);
}
std::string IndentLevel::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

// The level before the list instance, as the schema orders them.
xml_builder::XMLBuilder NumberingProperty::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_numbering_property();
  // The test is for presence, not for value, so level 0, the outermost one, is still written.
  if (ilvl) b = std::move(b).add_child(IndentLevel{*ilvl});
  // An id of 0 is written too; in the format it takes numbering off the paragraph, which differs
  // from leaving the id out.
  if (num_id) b = std::move(b).add_child(NumId{*num_id});
  return std::move(b).close();
}
std::string NumberingProperty::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::numbering_property
