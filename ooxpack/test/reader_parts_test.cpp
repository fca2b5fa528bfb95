// The part readers: content types, relationships, main document, styles,
// numbering, footnotes and endnotes.
#include <gtest/gtest.h>

#include "ooxpack/reader/content_types.hpp"
#include "ooxpack/reader/document.hpp"
#include "ooxpack/reader/endnotes.hpp"
#include "ooxpack/reader/footnotes.hpp"
#include "ooxpack/reader/numberings.hpp"
#include "ooxpack/reader/rels.hpp"
#include "ooxpack/reader/styles.hpp"
#include "reader_failures.hpp"

namespace {

namespace el = ooxpack::documents::elements;
namespace r = ooxpack::reader;
using reader_support::failure_text;
using reader_support::part;

TEST(PartReaders, ContentTypesMapFirstAttributeToSecondAndNeverFail) {
  auto types = r::content_types::from_xml(
      "<Types><Default Extension='png' ContentType='image/png'/>"
      "<Override ContentType='text/x' PartName='/a.xml'/><Lonely One='1'/>"
      "<Override PartName='/b.xml' ContentType='x'><Nested A='1' B='2'/></Override></Types>");
  EXPECT_EQ(types.types, (std::map<std::string, std::string>{
                             {"png", "image/png"}, {"text/x", "/a.xml"}, {"/b.xml", "x"}}));
  types = r::content_types::from_xml("<Types><Default Extension='a' ContentType='b'/><broken");
  EXPECT_EQ(types.types.size(), 1u);
}

TEST(PartReaders, RelationshipsInDocumentOrder) {
  const auto rels = r::rels::from_xml(
      "<Relationships xmlns='u'><Relationship Id='rId1' Type='t1' Target='a.xml' "
      "TargetMode='External'/><Relationship Type='t2'/><Other Id='rId3' Target='c'/>"
      "</Relationships>");
  ASSERT_EQ(rels.rels.size(), 3u);
  EXPECT_EQ(rels.rels[0], (ooxpack::documents::rels::Relationship{"t1", "rId1", "a.xml", true}));
  EXPECT_EQ(rels.rels[1], (ooxpack::documents::rels::Relationship{"t2", "", ""}));
  EXPECT_EQ(rels.rels[2].id, "rId3");
  EXPECT_EQ(failure_text([] { r::rels::from_xml("<Relationships><Relationship>"); }),
            "XMLReadError (line 1, column 30: no element found)");
}

TEST(PartReaders, DocumentBodyBlocksWhereverTheyStand) {
  auto document = r::document::from_xml(reader_support::document_xml(
      "<w:p/><w:sdt><w:sdtContent><w:p><w:r><w:t>in control</w:t></w:r></w:p><w:tbl/>"
      "</w:sdtContent></w:sdt><w:sectPr><w:pgSz w:w='100' w:h='200'/></w:sectPr>"));
  ASSERT_EQ(document.children.size(), 3u);
  EXPECT_EQ(document.children[0].index(), 0u);
  EXPECT_EQ(document.children[1].index(), 0u);
  EXPECT_EQ(document.children[2].index(), 1u);
  EXPECT_EQ(document.section_property, el::section_property::SectionProperty());
  document = r::document::from_xml(reader_support::document_xml("<w:sectPr/>"));
  EXPECT_TRUE(document.children.empty());
  EXPECT_EQ(
      failure_text([] { r::document::from_xml("<w:document><w:body></w:document>"); }),
      "XMLReadError (line 1, column 1: a name whose namespace prefix is malformed or not bound)");
}

TEST(PartReaders, StylesKeepDefaultsAndDefinitions) {
  const auto styles = r::styles::from_xml(part(
      "styles",
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val='22'/></w:rPr></w:rPrDefault>"
      "<w:pPrDefault><w:pPr><w:spacing w:after='160'/></w:pPr></w:pPrDefault></w:docDefaults>"
      "<w:latentStyles><w:lsdException w:name='Normal'/></w:latentStyles>"
      "<w:style w:styleId='Normal' w:default='1'><w:name w:val='Normal'/><w:qFormat/></w:style>"
      "<w:style w:type='Paragraph' w:styleId='X'><w:basedOn w:val='Normal'/><w:next w:val='Y'/>"
      "<w:pPr><w:pStyle w:val='Z'/><w:keepNext/><w:jc w:val='center'/><w:contextualSpacing "
      "w:val='0'/><w:numPr><w:numId w:val='4'/></w:numPr></w:pPr></w:style>"
      "<w:style w:type='table'><w:name/><w:rPr><w:b/></w:rPr><w:tblPr><w:jc w:val='right'/>"
      "</w:tblPr><w:tblStylePr w:type='firstRow'><w:rPr><w:i/></w:rPr><w:tcPr><w:shd "
      "w:fill='EEEEEE'/></w:tcPr></w:tblStylePr></w:style>"));
  EXPECT_EQ(styles.doc_defaults.run_property_default.run_property.sz, 22u);
  EXPECT_EQ(styles.doc_defaults.paragraph_property_default.paragraph_property.spacing->after, 160);
  ASSERT_EQ(styles.styles.size(), 3u);
  const auto& normal = styles.styles[0];
  EXPECT_EQ(normal.style_type, el::style::StyleType::Paragraph);
  EXPECT_EQ(normal.name(), "Normal");
  EXPECT_EQ(normal.next(), "Normal");
  const auto& x = styles.styles[1];
  EXPECT_EQ(x.style_type, el::style::StyleType::Unsupported);
  EXPECT_EQ(x.based_on(), "Normal");
  EXPECT_EQ(x.next(), "Y");
  EXPECT_FALSE(x.paragraph_property.style());
  EXPECT_EQ(x.paragraph_property.align(), "center");
  EXPECT_TRUE(x.paragraph_property.contextual_spacing);
  EXPECT_EQ(x.paragraph_property.numbering_property->num_id, 4u);
  const auto& table = styles.styles[2];
  EXPECT_EQ(table.style_id, "");
  EXPECT_EQ(table.name(), "");
  EXPECT_FALSE(table.run_property.bold);
  EXPECT_EQ(table.run_property.italic, true);
  EXPECT_EQ(table.paragraph_property.align(), "right");
  EXPECT_EQ(table.paragraph_property.shading->fill, "EEEEEE");

  const auto only_defaults = r::styles::from_xml(
      "<w:other "
      "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/"
      "main'><w:docDefaults><w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault>"
      "</w:docDefaults></w:other>");
  EXPECT_TRUE(only_defaults.styles.empty());
  EXPECT_EQ(only_defaults.doc_defaults.run_property_default.run_property.bold, true);
  // A size that is no number is read as absent; the rest of the style stays.
  const auto bad_size = r::styles::from_xml(
      part("styles", "<w:style><w:rPr><w:sz w:val='big'/><w:b/></w:rPr></w:style>"));
  ASSERT_EQ(bad_size.styles.size(), 1u);
  EXPECT_FALSE(bad_size.styles[0].run_property.sz);
  EXPECT_EQ(bad_size.styles[0].run_property.bold, true);
}

// What the model does not carry survives a write: the part is written as it
// was read, the styles added after reading inserted before its end; a model
// changed after reading, or a root the added styles cannot follow, is written
// from the model.
TEST(PartReaders, StylesAreWrittenAsReadWithAddedStylesAtTheEnd) {
  const std::string body =
      "<w:docDefaults><w:rPrDefault><w:rPr><w:szCs w:val='24'/><w:lang w:val='en-US' "
      "w:bidi='ar-SA'/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:latentStyles w:count='276'><w:lsdException w:name='Normal'/></w:latentStyles>"
      "<w:style w:type='paragraph' w:styleId='Heading1'><w:name w:val='heading 1'/><w:pPr>"
      "<w:keepNext/><w:keepLines/><w:outlineLvl w:val='0'/></w:pPr></w:style>"
      "<w:style w:type='table' w:styleId='Table'><w:name w:val='Table'/><w:tblPr><w:tblCellMar>"
      "<w:left w:w='108' w:type='dxa'/></w:tblCellMar></w:tblPr></w:style>";
  const std::string xml = part("styles", body) + "\n";
  auto styles = r::styles::from_xml(xml);
  EXPECT_EQ(styles.build(), xml);
  const el::style::Style added("Added", el::style::StyleType::Character);
  styles.styles.push_back(added);
  const std::size_t end = xml.rfind("</w:styles>");
  EXPECT_EQ(styles.build(), xml.substr(0, end) + added.build() + xml.substr(end));

  styles.styles.front() = std::move(styles.styles.front()).name("changed");
  EXPECT_EQ(styles.build().find("tblCellMar"), std::string::npos);
  EXPECT_NE(styles.build().find("changed"), std::string::npos);

  const char* unusable[] = {
      "<styles xmlns='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
      "<style styleId='A'><name val='a'/></style></styles>",
      "<w:styles xmlns:w='urn:other'><w:style w:styleId='A'/></w:styles>",
      "<w:styles xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'/>",
  };
  for (const char* source : unusable) {
    auto other = r::styles::from_xml(source);
    EXPECT_FALSE(other.source) << source;
    other.styles.push_back(added);
    EXPECT_NE(other.build().find("w:styleId=\"Added\""), std::string::npos) << source;
  }
}

TEST(PartReaders, NumberingDefinitionsAndInstances) {
  const auto numbering = r::numberings::from_xml(part(
      "numbering",
      "<w:num w:numId='7'><w:abstractNumId w:val='3'/><w:lvlOverride w:ilvl='1'>"
      "<w:startOverride w:val='5'/><w:lvl w:ilvl='1'><w:start w:val='9'/></w:lvl></w:lvlOverride>"
      "</w:num><w:abstractNum w:abstractNumId='3'><w:multiLevelType w:val='hybridMultilevel'/>"
      "<w:styleLink w:val='S'/><w:lvl w:ilvl='+2'><w:suff w:val='nothing'/><w:pPr><w:ind "
      "w:left='720' w:hanging='360'/></w:pPr><w:pStyle w:val='P'/></w:lvl><w:lvl w:ilvl='0'>"
      "<w:start w:val='1'/><w:numFmt w:val='bullet'/><w:lvlText w:val='o'/><w:lvlJc "
      "w:val='right'/></w:lvl></w:abstractNum><w:abstractNum/><w:num/>"));
  ASSERT_EQ(numbering.abstract_numberings.size(), 2u);
  ASSERT_EQ(numbering.numberings.size(), 2u);
  EXPECT_EQ(numbering.numberings[0].num_id, 7u);
  EXPECT_EQ(numbering.numberings[0].abstract_num_id, 3u);
  ASSERT_EQ(numbering.numberings[0].level_overrides.size(), 1u);
  EXPECT_EQ(numbering.numberings[0].level_overrides[0].ilvl, 1u);
  EXPECT_EQ(numbering.numberings[0].level_overrides[0].start_override, 5u);
  const auto& definition = numbering.abstract_numberings[0];
  EXPECT_EQ(definition.abstract_num_id, 3u);
  EXPECT_EQ(definition.style_link, "S");
  ASSERT_EQ(definition.levels.size(), 2u);
  const auto& plain = definition.levels[0];
  EXPECT_EQ(plain.ilvl, 2u);
  EXPECT_EQ(plain.start, 0u);
  EXPECT_EQ(plain.num_fmt, "decimal");
  EXPECT_EQ(plain.lvl_jc, "left");
  EXPECT_FALSE(plain.suffix());
  EXPECT_EQ(plain.p_style, "P");
  EXPECT_EQ(plain.paragraph_property.indent->start, 720);
  EXPECT_EQ(definition.levels[1].num_fmt, "bullet");
  EXPECT_EQ(definition.levels[1].lvl_text, "o");
  EXPECT_EQ(definition.levels[1].start, 1u);
  EXPECT_EQ(numbering.abstract_numberings[1].abstract_num_id, 0u);
  EXPECT_EQ(numbering.numberings[1].num_id, 0u);

  // A level number that is no number is read as absent (0).
  const auto bad_level = r::numberings::from_xml(
      part("numbering",
           "<w:abstractNum><w:lvl w:ilvl='-1'><w:start w:val='x'/></w:lvl></w:abstractNum>"));
  ASSERT_EQ(bad_level.abstract_numberings.at(0).levels.size(), 1u);
  EXPECT_EQ(bad_level.abstract_numberings[0].levels[0].ilvl, 0u);
  EXPECT_EQ(bad_level.abstract_numberings[0].levels[0].start, 0u);
  // Elements that take their first attribute but have none are skipped.
  const auto bare = r::numberings::from_xml(
      part("numbering",
           "<w:abstractNum><w:styleLink/><w:lvl><w:start/><w:numFmt/><w:lvlText/><w:lvlJc/>"
           "<w:pStyle/></w:lvl></w:abstractNum><w:num><w:abstractNumId/><w:lvlOverride>"
           "<w:startOverride/></w:lvlOverride></w:num>"));
  const auto& level = bare.abstract_numberings.at(0).levels.at(0);
  EXPECT_EQ(level.start, 0u);
  EXPECT_EQ(level.num_fmt, "decimal");
  EXPECT_EQ(level.lvl_jc, "left");
  EXPECT_FALSE(level.p_style);
  EXPECT_FALSE(bare.abstract_numberings[0].style_link);
  EXPECT_EQ(bare.numberings.at(0).level_overrides.at(0), el::level_override::LevelOverride{});
  EXPECT_EQ(failure_text([] { r::numberings::from_xml(part("numbering", "<w:num><w:x>")); }),
            "XMLReadError (line 1, column 815: mismatched tag)");
}

std::string note_runs(const std::vector<el::paragraph::Paragraph>& paragraphs) {
  std::string out;
  for (const auto& p : paragraphs) {
    out += "[";
    for (const auto& c : p.children) {
      const auto* run = std::get_if<el::run::Run>(&c);
      if (run == nullptr) continue;
      out += "r";
      for (const auto& rc : run->children) {
        if (const auto* t = std::get_if<el::text::Text>(&rc)) out += "'" + t->text + "'";
      }
    }
    out += "]";
  }
  return out;
}

TEST(PartReaders, NotesDropSeparatorsAndTheirReferenceMark) {
  const std::string notes = part(
      "footnotes",
      "<w:footnote w:type='separator' w:id='-1'><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:type='continuationSeparator' w:id='0'><w:p/></w:footnote>"
      "<w:footnote w:id='1'><w:p><w:r><w:rPr><w:rStyle w:val='FootnoteReference'/></w:rPr>"
      "<w:footnoteRef/></w:r><w:r><w:t xml:space='preserve'> </w:t></w:r><w:r><w:t>one</w:t>"
      "</w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr>"
      "</w:tbl></w:footnote>"
      "<w:footnote w:id='+7'><w:p><w:r><w:rPr><w:vertAlign w:val='superscript'/></w:rPr>"
      "<w:t>12</w:t></w:r><w:r><w:t>seven</w:t></w:r></w:p></w:footnote>"
      "<w:footnote w:id='8'><w:p><w:r><w:t>12</w:t></w:r></w:p></w:footnote>"
      "<w:footnote w:id='9'><w:p><w:r><w:rPr><w:vertAlign w:val='superscript'/></w:rPr>"
      "<w:t>1234</w:t></w:r></w:p></w:footnote>"
      "<w:footnote w:id='10'><w:p><w:r><w:rPr><w:vertAlign w:val='superscript'/></w:rPr>"
      "<w:t>a1</w:t></w:r></w:p></w:footnote>"
      "<w:footnote w:id='11'/><w:footnote><w:p/></w:footnote>");
  const auto footnotes = r::footnotes::from_xml(notes).footnotes;
  ASSERT_EQ(footnotes.size(), 6u);
  EXPECT_EQ(footnotes[0].id, 1u);
  EXPECT_EQ(note_runs(footnotes[0].children), "[r' 'r'one']");
  // A table of the note is kept as a table, after the paragraph before it.
  ASSERT_EQ(footnotes[0].tables.size(), 1u);
  EXPECT_EQ(footnotes[0].tables[0].before, 1u);
  ASSERT_EQ(footnotes[0].tables[0].table.rows.size(), 1u);
  EXPECT_EQ(footnotes[0].tables[0].table.rows[0].cells.size(), 1u);
  EXPECT_EQ(footnotes[1].id, 7u);
  EXPECT_EQ(note_runs(footnotes[1].children), "[r'seven']");
  EXPECT_EQ(note_runs(footnotes[2].children), "[r'12']");
  EXPECT_EQ(note_runs(footnotes[3].children), "[r'1234']");
  EXPECT_EQ(note_runs(footnotes[4].children), "[r'a1']");
  EXPECT_EQ(footnotes[5].id, 11u);
  EXPECT_TRUE(footnotes[5].children.empty());

  const auto endnotes = r::endnotes::from_xml(part(
      "endnotes",
      "<w:endnote w:id='0'><w:p/></w:endnote><w:endnote w:id='2'><w:p><w:r><w:endnoteRef/></w:r>"
      "<w:r><w:t>two</w:t></w:r></w:p></w:endnote><w:endnote w:id='3'><w:p><w:r><w:rPr>"
      "<w:vertAlign w:val='superscript'/></w:rPr><w:t>3</w:t></w:r></w:p></w:endnote>"));
  ASSERT_EQ(endnotes.endnotes.size(), 2u);
  EXPECT_EQ(note_runs(endnotes.endnotes[0].children), "[r'two']");
  EXPECT_EQ(note_runs(endnotes.endnotes[1].children), "[r'3']");

  // LibreOffice numbers its separators 0 and 1: their type marks them.
  const auto libreoffice = r::footnotes::from_xml(
      part("footnotes",
           "<w:footnote w:id='0' w:type='separator'><w:p/></w:footnote><w:footnote w:id='1' "
           "w:type='continuationSeparator'><w:p/></w:footnote><w:footnote w:id='2'><w:p><w:r>"
           "<w:footnoteRef/></w:r><w:r><w:tab/><w:t>real</w:t></w:r></w:p></w:footnote>"));
  ASSERT_EQ(libreoffice.footnotes.size(), 1u);
  EXPECT_EQ(libreoffice.footnotes[0].id, 2u);
  EXPECT_EQ(note_runs(libreoffice.footnotes[0].children), "[r'real']");

  // A note whose id is no number is read as one without an id: no
  // reference reaches it, and the notes after it are read.
  for (const std::string id : {"7a", "2147483648", ""}) {
    SCOPED_TRACE(id);
    const auto notes = r::footnotes::from_xml(part(
        "footnotes", "<w:footnote w:id='" + id + "'/><w:footnote w:id='3'><w:p/></w:footnote>"));
    ASSERT_EQ(notes.footnotes.size(), 1u);
    EXPECT_EQ(notes.footnotes[0].id, 3u);
  }
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"<w:footnote w:id='1'><w:p></w:footnote>",
       "XMLReadError (line 1, column 829: mismatched tag)"},
  };
  for (const auto& [body, expected] : failures) {
    SCOPED_TRACE(body);
    EXPECT_EQ(failure_text([&] { r::footnotes::from_xml(part("footnotes", body)); }), expected);
  }
  // A note that refers to itself is read like any other: reading notes never
  // follows references.
  const auto self = r::footnotes::from_xml(
      part("footnotes",
           "<w:footnote w:id='1'><w:p><w:r><w:footnoteReference w:id='1'/></w:r>"
           "<w:r><w:t>me</w:t></w:r></w:p></w:footnote>"));
  EXPECT_EQ(note_runs(self.footnotes.at(0).children), "[rr'me']");
}

}  // namespace
