#include "ooxpack/documents/elements/footnote.hpp"

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::elements::footnote {

namespace {

constexpr std::string_view NOTE_STYLE = "FootnoteText";

// The reference mark and the space after it, which open the first paragraph.
// The mark's run is laid out as the builder lays out nested markup at its
// depth in the part.
constexpr std::string_view REFERENCE_MARK =
    "<w:r>\n      <w:rPr>\n        <w:rStyle w:val=\"FootnoteReference\" />\n      </w:rPr>\n"
    "      <w:footnoteRef />\n    </w:r>"
    "<w:r><w:rPr /><w:t xml:space=\"preserve\"> </w:t></w:r>";

}  // namespace

// The first paragraph gets the note style, the reference mark and a space
// before its own content; its own properties are not written. The others are
// written with their properties restyled.
void Footnote::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:footnote w:id=")");
  xml_builder::append_decimal(out, id);
  out.append("\">\n  <w:p>");
  paragraph_property::ParagraphProperty().style(NOTE_STYLE).write_into(out);
  out.append(REFERENCE_MARK);
  if (!children.empty()) {
    for (const paragraph::ParagraphChild& child : children.front().children) child.write_into(out);
  }
  out.append("</w:p>");
  for (std::size_t k = 1; k < children.size(); ++k) {
    const paragraph_property::ParagraphProperty restyled =
        paragraph_property::ParagraphProperty(children[k].property).style(NOTE_STYLE);
    paragraph::Paragraph::write(out, restyled, children[k].children);
  }
  // After the first paragraph, which is nested markup, the end tag takes a
  // line of its own; after further paragraphs, written whole, it does not.
  out.append(children.size() > 1 ? "</w:footnote>" : "\n</w:footnote>");
}
std::string Footnote::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::footnote
