#include "ooxpack/documents/elements/level_override.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::level_override {

// The start value on a line of its own, as the builder lays out nested
// markup; without one the element is empty.
void LevelOverride::write_into(xml_builder::Buffer& out) const {
  out.append("<w:lvlOverride w:ilvl=\"");
  xml_builder::append_decimal(out, ilvl);
  if (!start_override) {
    out.append("\" />");
    return;
  }
  out.append("\">\n  <w:startOverride w:val=\"");
  xml_builder::append_decimal(out, *start_override);
  out.append("\" />\n</w:lvlOverride>");
}
std::string LevelOverride::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::level_override
