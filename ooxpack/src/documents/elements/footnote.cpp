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
  FootnoteWriter writer(out, id);
  for (const paragraph::Paragraph& paragraph : children) writer.add(out, paragraph);
  writer.close(out);
}

FootnoteWriter::FootnoteWriter(xml_builder::Buffer& out, std::uint64_t id) {
  out.append(R"(<w:footnote w:id=")");
  xml_builder::append_decimal(out, id);
  out.append("\">\n  <w:p>");
  paragraph_property::ParagraphProperty().style(NOTE_STYLE).write_into(out);
  out.append(REFERENCE_MARK);
}

void FootnoteWriter::add(xml_builder::Buffer& out, const paragraph::Paragraph& paragraph) {
  const bool first = paragraphs_++ == 0;
  if (first) first_styled_ = static_cast<bool>(paragraph.property.style());
  if (first && !first_styled_) {
    for (const paragraph::ParagraphChild& child : paragraph.children) child.write_into(out);
    out.append("</w:p>");
    return;
  }
  if (first) out.append("</w:p>");
  if (paragraph.property.style()) {
    paragraph.write_into(out);
    return;
  }
  const paragraph_property::ParagraphProperty restyled =
      paragraph_property::ParagraphProperty(paragraph.property).style(NOTE_STYLE);
  paragraph::Paragraph::write(out, restyled, paragraph.children);
}

void FootnoteWriter::close(xml_builder::Buffer& out) {
  if (paragraphs_ == 0) out.append("</w:p>");
  // After the first paragraph, which is nested markup, the end tag takes a
  // line of its own; after further paragraphs, written whole, it does not.
  out.append(paragraphs_ > (first_styled_ ? 0 : 1) ? "</w:footnote>" : "\n</w:footnote>");
}

std::string Footnote::build() const {
  return xml_builder::written(*this);
}

}  // namespace ooxpack::documents::elements::footnote
