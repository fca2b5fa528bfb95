// Byte-exact output of the part roots and of representative fragments of each
// group of writers, compared with the files in test/golden/.
// Regenerate (after reviewing the diff):
//   OOXPACK_REGENERATE_GOLDEN=1 build/ooxpack/ooxpack_tests --gtest_filter='Golden*'
#include "golden.hpp"

#include <gtest/gtest.h>

#include "ooxpack/documents/doc_props.hpp"
#include "ooxpack/documents/elements/abstract_numbering.hpp"
#include "ooxpack/documents/elements/comment.hpp"
#include "ooxpack/documents/elements/doc_defaults.hpp"
#include "ooxpack/documents/elements/font.hpp"
#include "ooxpack/documents/elements/numbering.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/documents/elements/section_property.hpp"
#include "ooxpack/documents/elements/style.hpp"
#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/documents/elements/table_row.hpp"
#include "ooxpack/documents/history_id.hpp"
#include "ooxpack/documents/settings.hpp"
#include "ooxpack/xml_builder/parts.hpp"

namespace {

using namespace ooxpack::documents::elements;
using ooxpack::types::border_type::BorderType;
using ooxpack::types::special_indent::SpecialIndent;
using ooxpack::types::style_type::StyleType;
using ooxpack::types::width_type::WidthType;
namespace xml_builder = ooxpack::xml_builder;
using xml_builder::PartRoot;

// A part whose root holds nothing.
std::string empty_root(PartRoot root) {
  xml_builder::Buffer out;
  xml_builder::end_part(out, xml_builder::begin_part(out, root), root);
  return std::string(out.view());
}

TEST(GoldenRoots, WordprocessingPartRoots) {
  expect_golden("root_document.xml", empty_root(PartRoot::Document));
  expect_golden("root_comments.xml", empty_root(PartRoot::Comments));
  expect_golden("root_footnotes.xml", empty_root(PartRoot::Footnotes));
  expect_golden("root_endnotes.xml", empty_root(PartRoot::Endnotes));
  expect_golden("root_styles.xml", empty_root(PartRoot::Styles));
  expect_golden("root_numbering.xml", empty_root(PartRoot::Numbering));
  expect_golden("root_fonts.xml", empty_root(PartRoot::Fonts));
  expect_golden("root_settings.xml", empty_root(PartRoot::Settings));
}

TEST(GoldenRoots, DocumentLikeRootsDifferOnlyInTheirName) {
  auto attributes = [](std::string xml, std::string_view name) {
    return xml.substr(xml.find(name) + name.size());
  };
  const std::string document = attributes(empty_root(PartRoot::Document), "w:document");
  EXPECT_EQ(attributes(empty_root(PartRoot::Comments), "w:comments"), document);
  EXPECT_EQ(attributes(empty_root(PartRoot::Footnotes), "w:footnotes"), document);
  EXPECT_EQ(attributes(empty_root(PartRoot::Endnotes), "w:endnotes"), document);
}

TEST(GoldenRoots, PackageLevelParts) {
  xml_builder::Buffer types;
  const std::size_t defaults = xml_builder::begin_part(types, PartRoot::Types);
  xml_builder::append_default(types, "png", "image/png");
  xml_builder::append_default(types, "jpeg", "image/jpeg");
  xml_builder::append_default(types, "jpg", "image/jpg");
  xml_builder::append_default(types, "rels",
                              "application/vnd.openxmlformats-package.relationships+xml");
  xml_builder::append_override(
      types, "/word/document.xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
  xml_builder::end_part(types, defaults, PartRoot::Types);
  expect_golden("content_types.xml", std::string(types.view()));

  xml_builder::Buffer rels;
  const std::size_t relationships = xml_builder::begin_part(rels, PartRoot::Relationships);
  xml_builder::append_relationship(
      rels, "rId1",
      "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
      "docProps/core.xml");
  xml_builder::append_relationship(
      rels, "rIdHyperlink1",
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink",
      "https://example.com/?a=1&b=2", true);
  xml_builder::end_part(rels, relationships, PartRoot::Relationships);
  expect_golden("rels.xml", std::string(rels.view()));

  ooxpack::documents::doc_props::DocProps properties;
  properties.core.description = "d";
  properties.core.language = "de";
  properties.core.subject = "s";
  properties.core.title = "t";
  const ooxpack::documents::doc_props::XMLDocProps built = properties.build();
  expect_golden("app.xml", built.app);
  expect_golden("core.xml", built.core);
}

run::Run rich_run() {
  run::Run r = run::Run()
                   .style("Strong")
                   .vert_align("superscript")
                   .run_fonts(run_fonts::RunFonts()
                                  .ascii_theme("minorHAnsi")
                                  .hansi_theme("minorHAnsi")
                                  .east_asia_theme("minorEastAsia")
                                  .cs_theme("minorBidi")
                                  .ascii("Calibri")
                                  .hansi("Calibri")
                                  .east_asia("MS Mincho")
                                  .cs("Arial"))
                   .add_text(" a < b & \"c\" ")
                   .add_break(br::BreakType::Page)
                   .add_footnote_reference(3);
  r.children.emplace_back(tab::Tab{});
  r.children.emplace_back(delete_text::DeleteText{"gone & <away>"});
  r.children.emplace_back(endnote_reference::EndnoteReference{4});
  auto& p = r.run_property;
  p = std::move(p).color("D99594");
  p.sz = 24;
  p.sz_cs = 22;
  p.bold = true;
  p.bold_cs = true;
  p.italic = false;
  p.italic_cs = true;
  p.strike = true;
  p.highlight = "yellow";
  p.underline = "single";
  p.vanish = true;
  p.web_hidden = true;
  p.rtl = false;
  return r;
}

TEST(GoldenFragments, RunsAndText) {
  expect_golden("run.xml", rich_run().build());
  hyperlink::Hyperlink link = hyperlink::Hyperlink({run::Run().add_text("x")}).anchor("_Toc&1");
  link.rid = "rIdHyperlink1";
  expect_golden("hyperlink.xml", link.build());
}

paragraph::Paragraph rich_paragraph() {
  paragraph_property::ParagraphProperty property =
      paragraph_property::ParagraphProperty()
          .style("Heading1")
          .align(ooxpack::types::alignment_type::AlignmentType::Center)
          .set_borders(paragraph_borders::ParagraphBorders()
                           .set(paragraph_borders::ParagraphBorder(
                               paragraph_borders::ParagraphBorderPosition::Bottom))
                           .set(paragraph_borders::ParagraphBorder(
                               paragraph_borders::ParagraphBorderPosition::Top)));
  property.run_property = run_property::RunProperty().color("FF0000");
  property.numbering_property = numbering_property::NumberingProperty{7, 1};
  property.bidi = true;
  property.indent = indent::Indent{720, std::nullopt, SpecialIndent::hanging(360), std::nullopt};
  property.spacing = spacing::Spacing{240, std::nullopt};
  property.shading = shading::Shading{"clear", "auto", "E7E6E6"};
  property.contextual_spacing = true;
  property.text_alignment = "auto";
  paragraph::Paragraph p = paragraph::Paragraph().add_run(run::Run().add_text("Title"));
  p.property = std::move(property);
  p.children.emplace_back(math::Math{"<m:r><m:t>x</m:t></m:r>"});
  return p;
}

TEST(GoldenFragments, ParagraphsStylesAndDefaults) {
  expect_golden("paragraph.xml", rich_paragraph().build());
  style::Style s = style::Style("Heading1", StyleType::Paragraph)
                       .name("heading 1 & more")
                       .based_on("Normal")
                       .next("BodyText")
                       .run_fonts(run_fonts::RunFonts().ascii("Cambria"));
  s.paragraph_property.spacing = spacing::Spacing{480, 0};
  expect_golden("style.xml", s.build());
  expect_golden("doc_defaults.xml", doc_defaults::DocDefaults{}.build());
}

TEST(GoldenFragments, Tables) {
  table_cell::TableCell cell = table_cell::TableCell().add_paragraph(paragraph::Paragraph());
  cell.property.width = ooxpack::types::width_type::Width{5000, WidthType::Pct};
  cell.property.borders = table_cell_borders::TableCellBorders().set(
      table_cell_borders::TableCellBorder(table_borders::TableBorderPosition::InsideV));
  cell.property.grid_span = 2;
  cell.property.vertical_merge = vertical_merge::VMerge{vertical_merge::VMergeType::Restart};
  cell.property.vertical_align = vertical_align::VAlign{vertical_align::VAlignType::Center};
  const table_row::TableRow row({cell, table_cell::TableCell()});
  expect_golden("table_row.xml", row.build());
}

TEST(GoldenFragments, SectionsSettingsAndFonts) {
  expect_golden("section.xml", section_property::SectionProperty{}.build());
  expect_golden(
      "settings_and_fonts.xml",
      ooxpack::documents::settings::Settings{}.build() +
          font::Font{"Times New Roman", "00", "roman", font::FontPitchType::Variable}.build());
}

// Revision ids come from a counter shared by the whole process, so the golden
// file holds them counted from 40: each id taken from `base` on is rewritten
// to 40 plus its distance from `base`.
std::string revisions_from_40(std::string xml, std::uint64_t base) {
  for (const std::string tag : {"<w:ins w:id=\"", "<w:del w:id=\""}) {
    for (std::size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
      const std::size_t start = at + tag.size();
      const std::size_t end = xml.find('"', start);
      const std::uint64_t id = std::stoull(xml.substr(start, end - start));
      EXPECT_GE(id, base);
      xml.replace(start, end - start, std::to_string(40 + id - base));
    }
  }
  return xml;
}

TEST(GoldenFragments, RevisionsBookmarksCommentsNotesAndContentControls) {
  const std::uint64_t base = ooxpack::documents::history_id::HISTORY_ID.load();
  paragraph::Paragraph p;
  p.children.emplace_back(bookmark_start::BookmarkStart{"intro & <more>", 0});
  p.children.emplace_back(insert::Insert(run::Run().add_text("new")));
  delete_::Delete deletion;
  deletion.run.children.emplace_back(delete_text::DeleteText{"old"});
  deletion.author = "R&D";
  p.children.emplace_back(deletion);
  p.children.emplace_back(bookmark_end::BookmarkEnd{0});
  comment::Comment note_comment{paragraph::Paragraph().add_run(run::Run().add_text("why?")),
                                "O'Brien", "2024-01-01T00:00:00Z", 5};
  p.children.emplace_back(comment_range_start::CommentRangeStart(5, note_comment));
  p.children.emplace_back(comment_range_end::CommentRangeEnd{5});
  structured_data_tag::StructuredDataTag control =
      structured_data_tag::StructuredDataTag().add_run(run::Run().add_text("\xE2\x98\x90"));
  control.id = 5;
  control.check_box = structured_data_tag::CheckBox{false};
  p.children.emplace_back(control);
  expect_golden("revisions_paragraph.xml", revisions_from_40(p.build(), base));
  expect_golden("comment.xml", note_comment.build());
}

TEST(GoldenFragments, Numbering) {
  numbering::Numbering list_instance(1, 1);
  list_instance.level_overrides = {level_override::LevelOverride{0, 3}};
  abstract_numbering::AbstractNumbering list;
  list.abstract_num_id = 1;
  list.levels.push_back(level::Level(0, 1, "bullet", "", "left").suffix("nothing"));
  expect_golden("numbering.xml", list.build() + list_instance.build());
}

// A list instance writes itself in the layout of the numbering part (its
// elements on lines of their own, each override inserted as a fragment), with
// and without level overrides and start values.
TEST(GoldenFragments, ListInstancesKeepTheirLayout) {
  struct Row {
    const char* label;
    numbering::Numbering value;
    std::string expected;
  };
  using level_override::LevelOverride;
  std::vector<Row> rows = {
      {"no override", numbering::Numbering(7, 3),
       "<w:num w:numId=\"7\">\n  <w:abstractNumId w:val=\"3\" />\n</w:num>"},
      {"override with a start", numbering::Numbering(12, 1),
       "<w:num w:numId=\"12\">\n  <w:abstractNumId w:val=\"1\" /><w:lvlOverride w:ilvl=\"0\">\n"
       "  <w:startOverride w:val=\"3\" />\n</w:lvlOverride></w:num>"},
      {"override without a start", numbering::Numbering(1, 20),
       "<w:num w:numId=\"1\">\n  <w:abstractNumId w:val=\"20\" /><w:lvlOverride w:ilvl=\"2\" />"
       "</w:num>"},
      {"two overrides", numbering::Numbering(100, 1175),
       "<w:num w:numId=\"100\">\n  <w:abstractNumId w:val=\"1175\" /><w:lvlOverride w:ilvl=\"1\">\n"
       "  <w:startOverride w:val=\"1\" />\n</w:lvlOverride><w:lvlOverride w:ilvl=\"8\" "
       "/></w:num>"}};
  rows[1].value.level_overrides = {LevelOverride{0, 3}};
  rows[2].value.level_overrides = {LevelOverride{2, std::nullopt}};
  rows[3].value.level_overrides = {LevelOverride{1, 1}, LevelOverride{8, std::nullopt}};
  for (const Row& row : rows) EXPECT_EQ(xml_builder::written(row.value), row.expected) << row.label;
}

TEST(GoldenFragments, DrawingsAndPictures) {
  drawing::Drawing d =
      drawing::Drawing().pic(pic::Pic({1, 2, 3}, "png", 100, 50, "chart & table.png"));
  d.descr = "A <chart>";
  d.hyperlink_id = "rIdHyperlink2";
  expect_golden("drawing.xml", d.build());
  expect_golden("drawing_unresolved.xml", drawing::Drawing().pic_id("rId9", "x").build());
}

}  // namespace
