/*
 * Writes how a numbering instance changes one level of its abstract definition. The new start
 * number is written only when set; otherwise the element names just the level.
 */
#include "ooxpack/documents/elements/level_override.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_override {

xml_builder::XMLBuilder LevelOverride::build_into(xml_builder::XMLBuilder b) const {
  b = std::move(b).open_level_override(std::to_string(ilvl));
  if (start_override) b = std::move(b).start_override(std::to_string(*start_override));
  return std::move(b).close();
}
std::string LevelOverride::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::level_override
