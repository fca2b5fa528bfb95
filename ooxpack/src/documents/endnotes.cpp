#include "ooxpack/documents/endnotes.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::endnotes {

void Endnotes::write_into(xml_builder::Buffer& out) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Endnotes);
  for (const elements::endnote::Endnote& note : endnotes) xml_builder::append_part_child(out, note);
  xml_builder::end_part(out, content, PartRoot::Endnotes);
}
std::string Endnotes::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::endnotes
