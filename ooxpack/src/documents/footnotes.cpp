#include "ooxpack/documents/footnotes.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::footnotes {

void Footnotes::write_into(xml_builder::Buffer& out) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Footnotes);
  for (const elements::footnote::Footnote& note : footnotes) {
    xml_builder::append_part_child(out, note);
  }
  xml_builder::end_part(out, content, PartRoot::Footnotes);
}
std::string Footnotes::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::footnotes
