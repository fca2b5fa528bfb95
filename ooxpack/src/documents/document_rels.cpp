#include "ooxpack/documents/document_rels.hpp"

#include "ooxpack/documents/rels.hpp"
#include "ooxpack/xml_builder/parts.hpp"

namespace ooxpack::documents::document_rels {

void DocumentRels::write_into(xml_builder::Buffer& out) const {
  write_into(
      out,
      [this](const Relate& relate) {
        for (const auto& [id, target] : hyperlinks) relate(id, target);
      },
      [](xml_builder::Buffer&) {});
}

void DocumentRels::write_into(xml_builder::Buffer& out,
                              const std::function<void(const Relate&)>& each_hyperlink,
                              const std::function<void(xml_builder::Buffer&)>& written) const {
  using xml_builder::append_relationship;
  using xml_builder::PartRoot;
  const std::string prefix(rels::OFFICE_RELATIONSHIP_TYPES);
  const std::size_t content = xml_builder::begin_part(out, PartRoot::Relationships);
  append_relationship(out, "rId1", prefix + "styles", "styles.xml");
  append_relationship(out, "rId2", prefix + "fontTable", "fontTable.xml");
  append_relationship(out, "rId3", prefix + "settings", "settings.xml");
  if (has_comments) append_relationship(out, "rId4", prefix + "comments", "comments.xml");
  append_relationship(out, "rId5", prefix + "numbering", "numbering.xml");
  append_relationship(out, "rId6", prefix + "footnotes", "footnotes.xml");
  if (has_theme) append_relationship(out, "rId7", prefix + "theme", "theme/theme1.xml");
  // Made once for all pictures and links, not once for each.
  const std::string image_type = prefix + "image";
  const std::string hyperlink_type = prefix + "hyperlink";
  for (const auto& [id, name] : images) {
    append_relationship(out, "rIdImage" + std::to_string(id), image_type, "media/" + name);
    written(out);
  }
  each_hyperlink([&](std::string_view id, std::string_view target) {
    append_relationship(out, id, hyperlink_type, target, true);
    written(out);
  });
  xml_builder::end_part(out, content, PartRoot::Relationships);
}
std::string DocumentRels::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::document_rels
