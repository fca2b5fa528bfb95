#include "ooxpack/documents/elements/footnote.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote {

using xml_builder::XMLBuilder;

constexpr std::string_view NOTE_STYLE = "FootnoteText";

// The first paragraph gets the note style, the reference mark and a space
// before its own content; its own properties are not written. The others are
// restyled on a copy.
xml_builder::XMLBuilder Footnote::build_into(xml_builder::XMLBuilder b) const {
  const paragraph::Paragraph empty;
  const paragraph::Paragraph& first = children.empty() ? empty : children.front();
  b = std::move(b)
          .open_footnote(std::to_string(id))
          .open_paragraph({})
          .add_child(paragraph_property::ParagraphProperty().style(NOTE_STYLE))
          .open_run()
          .open_run_property()
          .run_style("FootnoteReference")
          .close()
          .footnote_ref()
          .close()
          .add_child(run::Run().add_text(" "))
          .add_children(first.children)
          .close();
  for (std::size_t k = 1; k < children.size(); ++k) {
    paragraph::Paragraph restyled = children[k];
    restyled.property = std::move(restyled.property).style(NOTE_STYLE);
    b = std::move(b).add_child(restyled);
  }
  return std::move(b).close();
}
std::string Footnote::build() const {
  return build_into(xml_builder::XMLBuilder()).into_bytes();
}

}  // namespace ooxpack::documents::elements::footnote
