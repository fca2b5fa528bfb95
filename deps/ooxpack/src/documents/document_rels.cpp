/*
 * Writes the relationships of a document part: fixed ids for the standard parts, then one entry
 * for each picture and each external link. The ids must equal those written into the markup, so
 * the lists have to be filled before this part is built.
 */
#include "ooxpack/documents/document_rels.hpp"

#include "ooxpack/documents/rels.hpp"
#include "ooxpack/escape.hpp"
#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::document_rels {

xml_builder::XMLBuilder DocumentRels::build_into(xml_builder::XMLBuilder b) const {
  using xml_builder::XMLBuilder;
  const std::string prefix(rels::OFFICE_RELATIONSHIP_TYPES);
  b = std::move(b)
          .declaration(std::nullopt)
          .open_relationships(rels::RELATIONSHIPS_NS)
          .relationship("rId1", prefix + "styles", "styles.xml")
          .relationship("rId2", prefix + "fontTable", "fontTable.xml")
          .relationship("rId3", prefix + "settings", "settings.xml");
  // The ids are fixed rather than counted, so leaving out the comments leaves a gap at rId4 and
  // does not shift the later ones.
  if (has_comments) b = std::move(b).relationship("rId4", prefix + "comments", "comments.xml");
  b = std::move(b)
          .relationship("rId5", prefix + "numbering", "numbering.xml")
          .relationship("rId6", prefix + "footnotes", "footnotes.xml");
  if (has_theme) b = std::move(b).relationship("rId7", prefix + "theme", "theme/theme1.xml");
  // Made once for all pictures and links, not once for each.
  const std::string image_type = prefix + "image";
  // Links carry their complete id already, such as rIdHyperlink1, while pictures carry only a
  // number.
  const std::string hyperlink_type = prefix + "hyperlink";
  for (const auto& [id, name] : images) {
    // Picture 3 with the name image3.png becomes rIdImage3 with the target media/image3.png.
    b = std::move(b).relationship("rIdImage" + std::to_string(id), image_type,
                                  "media/" + escape::escape(name));
  }
  for (const auto& [id, target] : hyperlinks) {
    // The external mode marks the target as an address outside the package, not as a part in it.
    b = std::move(b).relationship_with_targetmode(escape::escape(id), hyperlink_type,
                                                  escape::escape(target), "External");
  }
  return std::move(b).close();
}
std::string DocumentRels::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::document_rels
