/*
 * Holds the small elements that make up a numbering level, each wrapping one value. Level creates
 * them on the fly from its own fields and adds them to its builder.
 */
#include "ooxpack/documents/elements/level_elements.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_elements {

using escape::escape;
using xml_builder::XMLBuilder;

// The start is passed on as a number, while the other three elements carry text and escape it.
xml_builder::XMLBuilder Start::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).start(value);
}
std::string Start::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder NumberFormat::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).number_format(escape(value));
}
std::string NumberFormat::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
// The text is a pattern: in "%1." the %1 stands for the current number of the first level.
xml_builder::XMLBuilder LevelText::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).level_text(escape(value));
}
std::string LevelText::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}
xml_builder::XMLBuilder LevelJustification::build_into(xml_builder::XMLBuilder b) const {
  return std::move(b).level_justification(escape(value));
}
std::string LevelJustification::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::level_elements
