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

// The note style, the reference mark and a space open the first paragraph;
// the other paragraphs follow whole. A paragraph with a style of its own (a
// code line, a quote, a heading) keeps it, the others take the note style.
// A first paragraph with a style of its own is written whole after a
// paragraph holding only the mark, since the mark's paragraph is written in
// the note style.
void Footnote::write_into(xml_builder::Buffer& out) const {
  out.append(R"(<w:footnote w:id=")");
  xml_builder::append_decimal(out, id);
  out.append("\">\n  <w:p>");
  paragraph_property::ParagraphProperty().style(NOTE_STYLE).write_into(out);
  out.append(REFERENCE_MARK);
  const bool first_styled = !children.empty() && children.front().property.style();
  if (!children.empty() && !first_styled) {
    for (const paragraph::ParagraphChild& child : children.front().children) child.write_into(out);
  }
  out.append("</w:p>");
  for (std::size_t k = first_styled ? 0 : 1; k < children.size(); ++k) {
    const paragraph::Paragraph& paragraph = children[k];
    if (paragraph.property.style()) {
      paragraph.write_into(out);
      continue;
    }
    const paragraph_property::ParagraphProperty restyled =
        paragraph_property::ParagraphProperty(paragraph.property).style(NOTE_STYLE);
    paragraph::Paragraph::write(out, restyled, paragraph.children);
  }
  // After the first paragraph, which is nested markup, the end tag takes a
  // line of its own; after further paragraphs, written whole, it does not.
  out.append(children.size() > (first_styled ? 0 : 1) ? "</w:footnote>" : "\n</w:footnote>");
}
std::string Footnote::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::footnote
