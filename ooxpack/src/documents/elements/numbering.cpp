#include "ooxpack/documents/elements/numbering.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::numbering {

// The abstract list's id on a line of its own; each level override follows
// the markup before it directly, as the builder inserts a child.
void Numbering::write_into(xml_builder::Buffer& out) const {
  out.append("<w:num w:numId=\"");
  xml_builder::append_decimal(out, num_id);
  out.append("\">\n  <w:abstractNumId w:val=\"");
  xml_builder::append_decimal(out, abstract_num_id);
  out.append("\" />");
  for (const level_override::LevelOverride& level_override : level_overrides) {
    level_override.write_into(out);
  }
  out.append(level_overrides.empty() ? "\n</w:num>" : "</w:num>");
}
std::string Numbering::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::numbering
