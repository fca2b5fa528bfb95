#include "ooxpack/documents/elements/level_override.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_override {

std::string LevelOverride::build() const {
  xml_builder::XMLBuilder b = xml_builder::XMLBuilder().open_level_override(std::to_string(ilvl));
  if (start_override) b = std::move(b).start_override(std::to_string(*start_override));
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::elements::level_override
