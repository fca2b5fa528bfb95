#include "ooxpack/documents/elements/abstract_numbering.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::abstract_numbering {

// The list kind on a line of its own; the levels follow it directly.
void AbstractNumbering::write_into(xml_builder::Buffer& out) const {
  out.append("<w:abstractNum");
  xml_builder::append_number_attribute(out, "w:abstractNumId", abstract_num_id);
  out.append(">\n  <w:multiLevelType w:val=\"multilevel\" />");
  for (const level::Level& level : levels) level.write_into(out);
  out.append(levels.empty() ? "\n</w:abstractNum>" : "</w:abstractNum>");
}
std::string AbstractNumbering::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::abstract_numbering
