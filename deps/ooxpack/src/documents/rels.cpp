/*
 * Keeps a list of relationships, each an id, a type and a target, and writes them as one XML part
 * in list order.
 */
#include "ooxpack/documents/rels.hpp"

#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::rels {

// Appends without clearing, so entries already in the list stay, and rId1 to rId3 must still be
// free.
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

// Compares ids exactly and returns a copy of the first match, or nullopt when there is none.
std::optional<Relationship> Rels::find_id(std::string_view id) const {
  for (const Relationship& r : rels) {
    if (r.id == id) return r;
  }
  return std::nullopt;
}

std::string Rels::build() const {
  xml_builder::XMLBuilder b =
      xml_builder::XMLBuilder().declaration(std::nullopt).open_relationships(RELATIONSHIPS_NS);
  for (const Relationship& r : rels) {
    // The list holds raw text, so find_id compares unescaped ids; escaping happens only on the way
    // out.
    b = std::move(b).relationship(escape::escape(r.id), escape::escape(r.type),
                                  escape::escape(r.target));
  }
  return std::move(b).close().into_bytes();
}

}  // namespace ooxpack::documents::rels
