#include "ooxpack/documents/rels.hpp"

#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::rels {

Rels Rels::set_default() && {
  rels.push_back(
      {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
       "core-properties",
       "rId1", "docProps/core.xml"});
  rels.push_back(
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
       "rId2", "docProps/app.xml"});
  rels.push_back(
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument", "rId3",
       "word/document.xml"});
  return std::move(*this);
}

std::optional<Relationship> Rels::find_id(std::string_view id) const {
  for (const Relationship& r : rels) {
    if (r.id == id) return r;
  }
  return std::nullopt;
}

void Rels::write_into(xml_builder::Buffer& out) const {
  using xml_builder::PartRoot;
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Relationships);
  for (const Relationship& r : rels) xml_builder::append_relationship(out, r.id, r.type, r.target);
  xml_builder::end_part(out, content, PartRoot::Relationships);
}
std::string Rels::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::rels
