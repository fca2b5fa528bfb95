// A package we write reads back into an equal model, apart from what the
// reader does not keep: picture sizes (read as 100 x 100), relationship ids
// given by the package build, a footnote's style and the space after its
// reference mark, the two built-in lists the numbering part always holds,
// table widths written as "dxa", indentations written with an end, and the
// endnotes (the package relates no endnotes part).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ooxpack/documents.hpp"
#include "ooxpack/reader.hpp"
#include "zip_support.hpp"

namespace {

using namespace ooxpack::documents;
using namespace ooxpack::documents::elements;

paragraph::Paragraph text(std::string_view words) {
  return paragraph::Paragraph().add_run(run::Run().add_text(words));
}

const std::vector<std::uint8_t> IMAGE = {0x89, 'P', 'N', 'G', 1, 2, 3};

Docx rich_docx() {
  Docx docx;
  style::Style heading = style::Style("Heading1", style::StyleType::Paragraph)
                             .name("heading 1")
                             .based_on("Normal")
                             .next("Normal");
  heading.run_property.sz = 36;
  heading.run_property.bold = true;
  heading.run_property.bold_cs = true;
  heading.paragraph_property.spacing = spacing::Spacing{240, 120};
  style::Style emphasis = style::Style("Emph", style::StyleType::Character).name("Emph");
  emphasis.run_property.italic = true;
  emphasis.run_property.italic_cs = true;
  docx.styles() = styles::Styles().add_style(heading).add_style(emphasis);

  run::Run formatted = run::Run()
                           .add_text("bold & <symbols>")
                           .style("Emph")
                           .vert_align("superscript")
                           .run_fonts(run_fonts::RunFonts().ascii("Arial").hansi("Arial"));
  formatted.run_property.bold = true;
  formatted.run_property.bold_cs = true;
  formatted.run_property.sz = 24;
  formatted.run_property.underline = "single";
  formatted.run_property.highlight = "yellow";
  formatted.run_property.strike = true;
  formatted.run_property = std::move(formatted.run_property).color("FF0000");
  formatted.children.emplace_back(tab::Tab{});
  formatted = std::move(formatted).add_break(br::BreakType::Page).add_text("  spaced  ");

  // The text of a link holds a formula between its runs.
  hyperlink::Hyperlink external({run::Run().add_text("link text")});
  external.children.emplace_back(math::Math{"<m:r><m:t>y</m:t></m:r>"});
  external.children.emplace_back(run::Run().add_text(" after"));
  external.target = "https://example.com/?a=1&b=2";
  hyperlink::Hyperlink internal =
      hyperlink::Hyperlink({run::Run().add_text("to top")}).anchor("top");

  paragraph::Paragraph first = text("Heading").style("Heading1");
  first.children.insert(first.children.begin(), bookmark_start::BookmarkStart{"top", 0});
  first.children.emplace_back(bookmark_end::BookmarkEnd{0});
  first.property.indent = indent::Indent{720, 0, indent::SpecialIndent::hanging(360), {}};
  first.property =
      std::move(first.property).align(ooxpack::types::alignment_type::AlignmentType::Center);
  first.property.contextual_spacing = true;
  first.property.text_alignment = "baseline";

  paragraph::Paragraph second = paragraph::Paragraph()
                                    .add_run(formatted)
                                    .add_run(run::Run().add_text("note").add_footnote_reference(1))
                                    .add_hyperlink(external)
                                    .add_hyperlink(internal);
  insert::Insert inserted(run::Run().add_text("added"));
  inserted.author = "Ann";
  delete_::Delete deleted;
  deleted.run.children.emplace_back(delete_text::DeleteText{"removed"});
  second.children.emplace_back(inserted);
  second.children.emplace_back(deleted);
  second.children.emplace_back(math::Math{"<m:r><m:t>x</m:t></m:r>"});

  paragraph::Paragraph listed = text("listed item");
  listed.property.numbering_property = numbering_property::NumberingProperty{3, 1};

  structured_data_tag::StructuredDataTag box =
      structured_data_tag::StructuredDataTag().add_run(run::Run().add_text("\xE2\x98\x92"));
  box.check_box = structured_data_tag::CheckBox{true};
  paragraph::Paragraph task = text(" task item");
  task.children.insert(task.children.begin(), box);

  drawing::Drawing picture = drawing::Drawing().pic(pic::Pic(IMAGE, "png", 40, 30, "red.png"));
  picture.title = "Title";
  picture.descr = "A description";

  auto cell = [](std::string_view words) {
    return table_cell::TableCell().add_paragraph(text(words));
  };
  table_cell::TableCell merged = cell("B1");
  merged.property.grid_span = 2;
  merged.property.vertical_merge = vertical_merge::VMerge{vertical_merge::VMergeType::Restart};
  merged.property.width =
      ooxpack::types::width_type::Width{3000, ooxpack::types::width_type::WidthType::Dxa};
  table::Table grid(
      {table_row::TableRow({cell("A1"), merged}), table_row::TableRow({cell("A2"), cell("B2")})});
  grid.grid = {3000, 1500, 1500};

  docx.document() =
      document::Document()
          .add_paragraph(first)
          .add_paragraph(second)
          .add_paragraph(listed)
          .add_paragraph(task)
          .add_table(grid)
          .add_paragraph(paragraph::Paragraph().add_run(run::Run().add_drawing(picture)));

  abstract_numbering::AbstractNumbering definition =
      numberings::Numberings::create_numbering_decimal(5);
  numbering::Numbering instance(3, 5);
  instance.level_overrides.push_back(level_override::LevelOverride{0, 1});
  docx.numberings() =
      numberings::Numberings().add_abstract_numbering(definition).add_numbering(instance);

  hyperlink::Hyperlink note_link({run::Run().add_text("note link")});
  note_link.target = "https://example.org/note";
  docx.footnotes().footnotes.push_back(
      footnote::Footnote{1, {text("the footnote text").add_hyperlink(note_link), text("more")}});
  docx.endnotes().endnotes.push_back(endnote::Endnote{1, {text("the endnote")}});
  docx.theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>";
  return docx;
}

// What the reader gives back for `written`, a model before its build.
Docx expected_after_reading(Docx written) {
  auto& body = written.document().children;
  // A table width is always written as "dxa".
  std::get<table::Table>(body[4]).property.width.width_type =
      ooxpack::types::width_type::WidthType::Dxa;
  auto& second = std::get<paragraph::Paragraph>(body[1]);
  std::get<hyperlink::Hyperlink>(second.children[2]).rid = "rIdHyperlink1";
  auto& picture_run = std::get<run::Run>(std::get<paragraph::Paragraph>(body[5]).children[0]);
  auto& pic = std::get<pic::Pic>(*std::get<drawing::Drawing>(picture_run.children[0]).drawing_data);
  pic.width = 100;
  pic.height = 100;

  // The numbering part always starts with its two built-in lists.
  numberings::Numberings numbering;
  numbering.abstract_numberings = {numberings::Numberings::create_numbering_decimal(1),
                                   numberings::Numberings::create_numbering_bullet(2)};
  numbering.numberings = {numbering::Numbering(1, 1), numbering::Numbering(2, 2)};
  for (auto& a : written.numberings().abstract_numberings)
    numbering.abstract_numberings.push_back(a);
  for (auto& n : written.numberings().numberings) numbering.numberings.push_back(n);
  // An indentation is always written with its end, 0 when it has none.
  for (auto& a : numbering.abstract_numberings) {
    for (auto& level : a.levels) {
      if (auto& indent = level.paragraph_property.indent) indent->end = indent->end.value_or(0);
    }
  }
  written.numberings() = numbering;

  // Every footnote paragraph is styled "FootnoteText"; the reference mark is
  // dropped again but the space after it stays.
  for (auto& note : written.footnotes().footnotes) {
    for (auto& p : note.children) p = std::move(p).style("FootnoteText");
    auto& first = note.children.front().children;
    first.insert(first.begin(), run::Run().add_text(" "));
    for (auto& child : first) {
      if (auto* link = std::get_if<hyperlink::Hyperlink>(&child)) link->rid = "rIdHyperlink1";
    }
  }
  // No relationship is written for the endnotes part, so it is not found.
  written.endnotes() = endnotes::Endnotes();
  return written;
}

TEST(RoundTrip, AWrittenPackageReadsBackIntoAnEqualModel) {
  Docx written = rich_docx();
  const Docx expected = expected_after_reading(rich_docx());
  std::string error;
  const std::string bytes = zip_to_bytes(written.build(), &error);
  ASSERT_EQ(error, "");
  // OOXPACK_FUZZ_SEEDS=folder also writes the package there, as a seed of the
  // package reader's fuzz target.
  if (const char* seeds = std::getenv("OOXPACK_FUZZ_SEEDS")) {
    std::ofstream(std::string(seeds) + "/rich.docx", std::ios::binary) << bytes;
  }
  auto result = ooxpack::reader::read_docx(bytes);
  ASSERT_EQ(result.index(), 0u) << ooxpack::reader::errors::debug_text(std::get<1>(result));
  const Docx& read = std::get<0>(result);

  // On a difference, the built parts show where it lies.
  // (Tracked changes are numbered afresh by every build, so the document is
  // compared as a model only.)
  EXPECT_TRUE(read.document() == expected.document());
  EXPECT_EQ(read.styles().build(), expected.styles().build());
  EXPECT_TRUE(read.styles() == expected.styles());
  EXPECT_EQ(read.numberings().build(), expected.numberings().build());
  EXPECT_TRUE(read.numberings() == expected.numberings());
  EXPECT_EQ(read.footnotes().build(), expected.footnotes().build());
  EXPECT_TRUE(read.footnotes() == expected.footnotes());
  EXPECT_TRUE(read.endnotes() == expected.endnotes());
  EXPECT_EQ(read.theme, expected.theme);
}

TEST(RoundTrip, TheDefaultPackageReadsBack) {
  std::string error;
  const std::string bytes = zip_to_bytes(Docx().build(), &error);
  auto result = ooxpack::reader::read_docx(bytes);
  ASSERT_EQ(result.index(), 0u) << ooxpack::reader::errors::debug_text(std::get<1>(result));
  const Docx& read = std::get<0>(result);
  EXPECT_TRUE(read.document() == Docx().document());
  EXPECT_TRUE(read.styles() == Docx().styles());
  EXPECT_TRUE(read.footnotes() == Docx().footnotes());
}

// What the writer makes at its limits reads back: as many entries as an
// archive without ZIP64 records holds, and parts far larger in all than
// inflation may reach (made small here), which the writer stores. One part
// beyond the size of one entry is refused, stored as it is.
TEST(RoundTrip, PackagesAtTheWritersLimitsReadBack) {
  auto crowded = Docx().build();
  crowded.theme = "<a:theme/>";
  crowded.footnote_rels = "<Relationships/>";
  for (std::size_t k = 0; k < ooxpack::zipper::MAX_MEDIA_FILES; ++k) {
    crowded.media.push_back({"m" + std::to_string(k), {}});
  }
  std::string error;
  const std::string many = zip_to_bytes(std::move(crowded), &error);
  ASSERT_EQ(error, "");
  const auto read_many = ooxpack::reader::read_docx(many);
  EXPECT_EQ(read_many.index(), 0u) << ooxpack::reader::errors::debug_text(std::get<1>(read_many));

  Docx large;
  large.document() = document::Document().add_paragraph(text(std::string(20000, 'x')));
  const std::string bytes = zip_to_bytes(large.build(), &error);
  ASSERT_EQ(error, "");
  const auto result =
      ooxpack::reader::read_docx(bytes, {64 << 10, 8192, ooxpack::zipper::MAX_ENTRIES});
  ASSERT_EQ(result.index(), 0u) << ooxpack::reader::errors::debug_text(std::get<1>(result));
  EXPECT_TRUE(std::get<0>(result).document() == large.document());

  const auto refused =
      ooxpack::reader::read_docx(bytes, {4096, 8192, ooxpack::zipper::MAX_ENTRIES});
  ASSERT_EQ(refused.index(), 1u);
  EXPECT_TRUE(ooxpack::reader::errors::debug_text(std::get<1>(refused))
                  .starts_with("ZipError(Entry too large: word/document.xml ("));
}

}  // namespace
