// The package parts of the model and the assembly of a package.
// Regenerate the golden files (after reviewing the diff):
//   OOXPACK_REGENERATE_GOLDEN=1 build/ooxpack/ooxpack_tests --gtest_filter='Parts*:Package*'
#include "ooxpack/documents.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "golden.hpp"
#include "ooxpack/zipper.hpp"
#include "velmora/error.hpp"
#include "zip_support.hpp"

namespace {

using namespace ooxpack::documents;
using namespace ooxpack::documents::elements;

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

std::size_t count_of(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

paragraph::Paragraph text_paragraph(std::string_view text) {
  return paragraph::Paragraph().add_run(run::Run().add_text(text));
}

TEST(PartsNotes, FootnoteGetsItsStyleMarkAndSpace) {
  footnote::Footnote note{3, {text_paragraph("Note.").style("Quote")}};
  paragraph::Paragraph second = text_paragraph("More.").style("Other");
  second.property =
      std::move(second.property).align(ooxpack::types::alignment_type::AlignmentType::Center);
  note.children.push_back(second);
  // Paragraphs with a style of their own keep it; the first, so styled, is
  // written after a paragraph holding the mark.
  expect_golden("footnote_part_note.xml", note.build());
  EXPECT_EQ(note.children[0].property.style(), "Quote");  // the model is unchanged

  // Paragraphs without a style take the note style, their other properties kept.
  paragraph::Paragraph centred = text_paragraph("Centred.");
  centred.property =
      std::move(centred.property).align(ooxpack::types::alignment_type::AlignmentType::Center);
  const std::string plain = footnote::Footnote{6, {text_paragraph("One."), centred}}.build();
  EXPECT_TRUE(contains(plain,
                       "<w:footnoteRef />\n    </w:r><w:r><w:rPr /><w:t "
                       "xml:space=\"preserve\"> </w:t></w:r><w:r><w:rPr /><w:t "
                       "xml:space=\"preserve\">One.</w:t>"))
      << plain;
  EXPECT_TRUE(contains(plain,
                       "<w:p><w:pPr><w:pStyle w:val=\"FootnoteText\" /><w:jc "
                       "w:val=\"center\" /></w:pPr><w:r><w:rPr /><w:t "
                       "xml:space=\"preserve\">Centred."))
      << plain;

  const std::string empty = footnote::Footnote{4, {}}.build();
  EXPECT_TRUE(contains(empty, "<w:footnoteRef />")) << empty;
  EXPECT_TRUE(contains(empty, "<w:t xml:space=\"preserve\"> </w:t>")) << empty;

  const std::string endnote = endnote::Endnote{5, {text_paragraph("End.")}}.build();
  EXPECT_EQ(endnote,
            "<w:endnote w:id=\"5\"><w:p><w:pPr /><w:r><w:rPr /><w:t xml:space=\"preserve\">End."
            "</w:t></w:r></w:p></w:endnote>");
}

TEST(PartsTables, DefaultTableAndStoredWidthTypes) {
  const table::Table t({table_row::TableRow({table_cell::TableCell()})});
  expect_golden("table_default.xml", t.build());
  table::Table wide = t;
  wide.property.width = {5000, ooxpack::types::width_type::WidthType::Pct};
  wide.property = std::move(wide.property).align(table_property::TableAlignmentType::Center);
  wide.grid = {2000, 3000};
  const std::string xml = wide.build();
  EXPECT_TRUE(contains(xml, R"(<w:tblW w:w="5000" w:type="dxa" />)")) << xml;
  EXPECT_TRUE(contains(xml, R"(<w:jc w:val="center" />)"));
  // A cell must hold a paragraph: an empty cell gets an empty one, a filled
  // cell only its own.
  EXPECT_EQ(table_cell::TableCell().build(), "<w:tc><w:tcPr /><w:p><w:pPr /></w:p></w:tc>");
  EXPECT_EQ(table_cell::TableCell().add_paragraph(text_paragraph("x")).build(),
            "<w:tc><w:tcPr /><w:p><w:pPr /><w:r><w:rPr /><w:t xml:space=\"preserve\">x</w:t>"
            "</w:r></w:p></w:tc>");
  EXPECT_TRUE(contains(xml,
                       "<w:tblGrid>\n  <w:gridCol w:w=\"2000\" w:type=\"dxa\" />\n"
                       "  <w:gridCol w:w=\"3000\" w:type=\"dxa\" />\n</w:tblGrid>"));
}

TEST(PartsNumbering, BuiltInListsAndFactories) {
  expect_golden("numbering_part.xml", numberings::Numberings().build());
  const auto decimal = numberings::Numberings::create_numbering_decimal(7);
  ASSERT_EQ(decimal.levels.size(), 9u);
  EXPECT_EQ(decimal.levels[8].lvl_text, "%9.");
  EXPECT_EQ(decimal.levels[8].paragraph_property.indent->start, 6240);
  const auto bullet = numberings::Numberings::create_numbering_bullet(8);
  EXPECT_EQ(bullet.levels[1].lvl_text, "\xE2\x80\x93");
  EXPECT_EQ(bullet.levels[2].lvl_text, "\xE2\x80\xA2");
  EXPECT_EQ(numberings::Numberings::create_numbering_empty(9).levels[0].lvl_text, " ");
  const auto task = numberings::Numberings::create_numbering_task(10);
  EXPECT_EQ(task.levels[2].build(),
            "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\" /><w:numFmt w:val=\"bullet\" />"
            "<w:suff w:val=\"nothing\" /><w:lvlText w:val=\"\" /><w:lvlJc w:val=\"left\" />"
            "<w:pPr><w:ind w:left=\"1440\" w:right=\"0\" /></w:pPr></w:lvl>");
}

TEST(PartsPackage, ContentTypesRelationshipsAndProperties) {
  const content_types::ContentTypes types = content_types::ContentTypes().set_default();
  expect_golden("content_types_default.xml", types.build());
  const std::string with_media = types.build({"png", "PNG", "svg", "SVG", "x&y"});
  EXPECT_TRUE(contains(with_media, R"(<Default ContentType="image/svg+xml" Extension="svg" />)"));
  EXPECT_FALSE(contains(with_media, "Extension=\"PNG\""));
  EXPECT_FALSE(contains(with_media, "Extension=\"SVG\""));
  EXPECT_TRUE(contains(
      with_media, R"(<Default ContentType="application/octet-stream" Extension="x&amp;y" />)"));

  document_rels::DocumentRels rels;
  EXPECT_FALSE(contains(rels.build(), "rId4"));
  rels.has_comments = true;
  rels.images = {{3, "image3.png"}};
  rels.hyperlinks = {{"rIdHyperlink1", "https://a.example/?x=1&y=2\r\n"}};
  expect_golden("document_rels.xml", rels.build());

  expect_golden("core_default.xml", doc_props::core::CoreProps{}.build());
  doc_props::core::CoreProps set;
  set.title = " A < B ";
  set.revision = 12;
  EXPECT_TRUE(contains(set.build(), "<cp:revision>12</cp:revision>"));
  // Text is escaped and keeps its spaces.
  EXPECT_TRUE(contains(set.build(), "<dc:title> A &lt; B </dc:title>"));

  rels::Rels root = rels::Rels().set_default();
  EXPECT_EQ(root.find_id("rId2")->target, "docProps/app.xml");
  EXPECT_FALSE(root.find_id("rid2"));
}

// The whole default package, one part after another.
std::string concatenated(const xml_docx::XMLDocx& p) {
  std::string all;
  auto part = [&](std::string_view name, const std::string& bytes) {
    all += "==== " + std::string(name) + "\n" + bytes + "\n";
  };
  part("[Content_Types].xml", p.content_type);
  part("_rels/.rels", p.rels);
  part("docProps/app.xml", p.doc_props.app);
  part("docProps/core.xml", p.doc_props.core);
  part("word/styles.xml", p.styles);
  part("word/document.xml", p.document_spool ? p.document_spool->read() : p.document);
  part("word/comments.xml", p.comments);
  part("word/_rels/document.xml.rels",
       p.document_rels_spool ? p.document_rels_spool->read() : p.document_rels);
  part("word/settings.xml", p.settings);
  part("word/fontTable.xml", p.font_table);
  part("word/numbering.xml", p.numberings_spool ? p.numberings_spool->read() : p.numberings);
  part("word/footnotes.xml", p.footnotes_spool ? p.footnotes_spool->read() : p.footnotes);
  part("word/endnotes.xml", p.endnotes);
  return all;
}

TEST(PackageAssembly, DefaultPackage) {
  Docx docx;
  const xml_docx::XMLDocx built = docx.build();
  expect_golden("default_package.txt", concatenated(built));
  EXPECT_TRUE(built.media.empty());
  EXPECT_FALSE(built.footnote_rels);
  EXPECT_FALSE(built.theme);
  // No theme part: neither its relationship nor its content type is written.
  EXPECT_FALSE(contains(built.document_rels, "theme"));
  EXPECT_FALSE(contains(built.content_type, "theme"));
  docx.theme = "<a:theme/>";
  const xml_docx::XMLDocx themed = docx.build();
  EXPECT_TRUE(contains(themed.document_rels, R"(Id="rId7")"));
  EXPECT_TRUE(contains(themed.content_type, "/word/theme/theme1.xml"));
  EXPECT_EQ(themed.theme, "<a:theme/>");
}

run::Run picture_run(std::string_view extension, std::uint8_t byte) {
  return run::Run().add_drawing(
      drawing::Drawing().pic(pic::Pic({byte, byte}, extension, 100, 50, "p")));
}

// A body with pictures in a paragraph, a hyperlink (after a formula of the
// link's text), a table cell and a paragraph after it, and a footnote with
// an external hyperlink.
Docx pictures_and_links() {
  Docx docx;
  hyperlink::Hyperlink external({picture_run("gif", 9)});
  external.children.insert(external.children.begin(), math::Math{"<m:r><m:t>x</m:t></m:r>"});
  external.target = "https://example.com/a&b";
  external.rid = "stale";
  hyperlink::Hyperlink internal = hyperlink::Hyperlink({run::Run().add_text("x")}).anchor("top");
  internal.rid = "stale";
  paragraph::Paragraph first = paragraph::Paragraph().add_run(picture_run("png", 1));
  first = std::move(first).add_hyperlink(internal).add_hyperlink(external);
  table_cell::TableCell cell =
      table_cell::TableCell().add_paragraph(paragraph::Paragraph().add_run(picture_run("png", 2)));
  docx.document() = document::Document()
                        .add_paragraph(first)
                        .add_table(table::Table({table_row::TableRow({cell})}))
                        .add_paragraph(paragraph::Paragraph().add_run(picture_run("", 3)));
  hyperlink::Hyperlink note_link({run::Run().add_text("n")});
  note_link.target = "https://example.org/";
  docx.footnotes().footnotes.push_back(
      footnote::Footnote{1, {paragraph::Paragraph().add_hyperlink(note_link)}});
  return docx;
}

// The (id, target) of each external relationship of a relationships part,
// in order, the targets as written.
std::vector<std::pair<std::string, std::string>> external_relations(const std::string& rels) {
  std::vector<std::pair<std::string, std::string>> relations;
  const auto value = [](std::string_view element, std::string_view attribute) {
    const std::string key = " " + std::string(attribute) + "=\"";
    const std::size_t start = element.find(key) + key.size();
    return std::string(element.substr(start, element.find('"', start) - start));
  };
  for (std::size_t at = rels.find("<Relationship "); at != std::string::npos;
       at = rels.find("<Relationship ", at + 1)) {
    const std::string_view element = std::string_view(rels).substr(at, rels.find("/>", at) - at);
    if (element.find(R"(TargetMode="External")") == std::string_view::npos) continue;
    relations.emplace_back(value(element, "Id"), value(element, "Target"));
  }
  return relations;
}

TEST(PackageAssembly, NumbersPicturesAndRelatesHyperlinks) {
  Docx docx = pictures_and_links();
  const xml_docx::XMLDocx built = docx.build();
  ASSERT_EQ(built.media.size(), 4u);
  EXPECT_EQ(built.media[0].first, "image1.png");
  EXPECT_EQ(built.media[1].first, "image2.gif");
  EXPECT_EQ(built.media[2].first, "image3.png");
  EXPECT_EQ(built.media[3].first, "image4.");
  EXPECT_EQ(built.media[2].second, (std::vector<std::uint8_t>{2, 2}));
  EXPECT_EQ(docx.document_rels.images.size(), 4u);
  EXPECT_EQ(external_relations(built.document_rels),
            (std::vector<std::pair<std::string, std::string>>{
                {"rIdHyperlink1", "https://example.com/a&amp;b"}}));
  const auto& links = std::get<paragraph::Paragraph>(docx.document().children[0]).children;
  EXPECT_FALSE(std::get<hyperlink::Hyperlink>(links[1]).rid);
  const auto& related = std::get<hyperlink::Hyperlink>(links[2]);
  EXPECT_EQ(related.rid, "rIdHyperlink1");
  const auto& linked_drawing =
      std::get<drawing::Drawing>(std::get<run::Run>(related.children[1]).children[0]);
  EXPECT_EQ(linked_drawing.hyperlink_id, "rIdHyperlink1");
  EXPECT_TRUE(std::get<pic::Pic>(*linked_drawing.drawing_data).image.empty());

  EXPECT_TRUE(contains(
      built.document_rels,
      R"(<Relationship Id="rIdImage3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image3.png" />)"));
  EXPECT_TRUE(contains(built.document_rels,
                       R"(Target="https://example.com/a&amp;b" TargetMode="External")"));
  EXPECT_TRUE(contains(built.document, R"(<a:blip r:embed="rIdImage2" />)"));
  EXPECT_TRUE(contains(built.document, R"(r:id="rIdHyperlink1" />)"));
  EXPECT_TRUE(contains(built.content_type, R"(Extension="gif")"));
  ASSERT_TRUE(built.footnote_rels);
  EXPECT_TRUE(contains(*built.footnote_rels, R"(Id="rIdHyperlink1")"));
  EXPECT_TRUE(contains(*built.footnote_rels, "https://example.org/"));
  EXPECT_FALSE(contains(*built.footnote_rels, "rId4"));

  // A second build writes empty media files: the bytes have moved out.
  const xml_docx::XMLDocx again = docx.build();
  EXPECT_TRUE(again.media[0].second.empty());
}

// Mend: every external link had a relationship of its own, so that a body
// of many links to one target held and wrote one for each. Links to one
// target now share its relationship, in the body and in the notes apart.
TEST(PackageAssembly, LinksToOneTargetShareItsRelationship) {
  const auto link_to = [](const std::string& target) {
    hyperlink::Hyperlink link({run::Run().add_text("x")});
    link.target = target;
    return link;
  };
  Docx docx;
  docx.document() = document::Document().add_paragraph(paragraph::Paragraph()
                                                           .add_hyperlink(link_to("https://a/"))
                                                           .add_hyperlink(link_to("https://b/"))
                                                           .add_hyperlink(link_to("https://a/"))
                                                           .add_hyperlink(link_to(""))
                                                           .add_hyperlink(link_to("")));
  docx.footnotes().footnotes.push_back(
      footnote::Footnote{1,
                         {paragraph::Paragraph()
                              .add_hyperlink(link_to("https://b/"))
                              .add_hyperlink(link_to("https://b/"))}});
  const xml_docx::XMLDocx built = docx.build();
  EXPECT_EQ(external_relations(built.document_rels),
            (std::vector<std::pair<std::string, std::string>>{{"rIdHyperlink1", "https://a/"},
                                                              {"rIdHyperlink2", "https://b/"},
                                                              {"rIdHyperlink3", ""}}));
  const auto& links = std::get<paragraph::Paragraph>(docx.document().children[0]).children;
  std::vector<std::string> ids;
  for (const auto& link : links) ids.push_back(*std::get<hyperlink::Hyperlink>(link).rid);
  EXPECT_EQ(ids, (std::vector<std::string>{"rIdHyperlink1", "rIdHyperlink2", "rIdHyperlink1",
                                           "rIdHyperlink3", "rIdHyperlink3"}));
  ASSERT_TRUE(docx.footnote_rels);
  EXPECT_EQ(docx.footnote_rels->hyperlinks,
            (std::vector<std::pair<std::string, std::string>>{{"rIdHyperlink1", "https://b/"}}));
  EXPECT_EQ(count_of(built.document, R"(r:id="rIdHyperlink1")"), 2u);
}

// The package the writer builds of the model with its body handed over
// block by block, each block dropped once written: the emptied blocks left
// in the model are not written again.
xml_docx::XMLDocx written_block_by_block(Docx& model, PackageWriter::DocumentPart where) {
  PackageWriter writer(where);
  for (document::DocumentChild& child : model.document().children) {
    writer.add(child);
    child = document::DocumentChild();
  }
  return std::move(writer).finish(model);
}

// A body handed to the package writer block by block, each block dropped
// once written, gives the package that the whole model builds, whether the
// document part is kept in memory or waits in a spool.
TEST(PackageAssembly, StreamedBodyWritesTheSamePackage) {
  Docx whole = pictures_and_links();
  const xml_docx::XMLDocx expected = whole.build();
  using Part = PackageWriter::DocumentPart;
  for (const Part where : {Part::InMemory, Part::Spooled}) {
    const bool spooled = where == Part::Spooled;
    Docx streamed = pictures_and_links();
    const xml_docx::XMLDocx built = written_block_by_block(streamed, where);
    EXPECT_EQ(built.document_spool.has_value(), spooled);
    EXPECT_EQ(built.document.empty(), spooled);
    EXPECT_EQ(concatenated(built), concatenated(expected)) << spooled;
    EXPECT_EQ(built.media, expected.media);
    EXPECT_EQ(built.footnote_rels, expected.footnote_rels);
    EXPECT_EQ(streamed.document_rels, whole.document_rels);
    EXPECT_EQ(streamed.footnote_rels, whole.footnote_rels);
  }
}

// Notes handed to the package writer one by one, each before the block that
// refers to it, give the package that the whole model builds: their links
// related in their order, their pictures numbered after the body's (a note
// with a picture, and those after it, wait for the body's end), whether the
// parts are kept in memory or wait in spools.
TEST(PackageAssembly, NotesWrittenAsTheyComeWriteTheSamePackage) {
  const auto noted = [] {
    Docx docx = pictures_and_links();
    hyperlink::Hyperlink again({run::Run().add_text("again")});
    again.target = "https://example.org/";
    hyperlink::Hyperlink other({run::Run().add_text("other")});
    other.target = "https://example.net/";
    auto& notes = docx.footnotes().footnotes;
    notes.push_back(
        footnote::Footnote{2, {paragraph::Paragraph().add_run(run::Run().add_text("plain"))}});
    // The bytes of the body's last picture, and new ones.
    notes.push_back(footnote::Footnote{
        3, {paragraph::Paragraph().add_run(picture_run("", 3)).add_hyperlink(again)}});
    notes.push_back(footnote::Footnote{4, {paragraph::Paragraph().add_run(picture_run("png", 7))}});
    notes.push_back(
        footnote::Footnote{5,
                           {paragraph::Paragraph().add_hyperlink(other),
                            paragraph::Paragraph().add_run(run::Run().add_text("two"))}});
    return docx;
  };
  Docx whole = noted();
  const xml_docx::XMLDocx expected = whole.build();
  using Part = PackageWriter::DocumentPart;
  for (const Part where : {Part::InMemory, Part::Spooled}) {
    const bool spooled = where == Part::Spooled;
    Docx streamed = noted();
    std::vector<footnote::Footnote> notes = std::move(streamed.footnotes().footnotes);
    streamed.footnotes().footnotes.clear();
    PackageWriter writer(where);
    auto& body = streamed.document().children;
    for (std::size_t i = 0; i < std::max(body.size(), notes.size()); ++i) {
      if (i < notes.size()) writer.add_footnote(notes[i]);
      if (i < body.size()) writer.add(body[i]);
    }
    const xml_docx::XMLDocx built = std::move(writer).finish(streamed);
    EXPECT_EQ(built.footnotes_spool.has_value(), spooled);
    EXPECT_EQ(built.footnotes.empty(), spooled);
    EXPECT_EQ(concatenated(built), concatenated(expected)) << spooled;
    EXPECT_EQ(built.media, expected.media);
    EXPECT_EQ(built.footnote_rels, expected.footnote_rels);
    EXPECT_EQ(streamed.footnote_rels, whole.footnote_rels);
  }
}

// Notes written a paragraph at a time give the footnotes part and the
// relationships of their links that notes written whole give: notes empty,
// of one paragraph or several, the first with a style of its own or not,
// with links to one target and to another. A picture cannot come so.
TEST(PackageAssembly, NotesWrittenAParagraphAtATimeWriteTheBytesOfWholeNotes) {
  const auto linked = [](std::string_view target) {
    hyperlink::Hyperlink link({run::Run().add_text("link")});
    link.target = std::string(target);
    return paragraph::Paragraph().add_hyperlink(link);
  };
  const std::vector<std::vector<paragraph::Paragraph>> notes = {
      {},
      {text_paragraph("one")},
      {text_paragraph("styled").style("Quote")},
      {text_paragraph("styled").style("Quote"), text_paragraph("plain")},
      {text_paragraph("plain"), text_paragraph("styled").style("Quote"),
       linked("https://a.example/")},
      {linked("https://b.example/"), linked("https://a.example/")},
  };
  using Part = PackageWriter::DocumentPart;
  for (const Part where : {Part::InMemory, Part::Spooled}) {
    PackageWriter whole(where);
    PackageWriter streamed(where);
    for (std::uint64_t id = 1; id <= notes.size(); ++id) {
      footnote::Footnote note{id, notes[id - 1]};
      whole.add_footnote(note);
      ASSERT_TRUE(streamed.writes_notes_as_they_come());
      streamed.open_footnote(id);
      for (const paragraph::Paragraph& paragraph : notes[id - 1]) {
        std::vector<paragraph::Paragraph> piece{paragraph};
        streamed.add_to_footnote(piece);
      }
      streamed.close_footnote();
    }
    Docx whole_model;
    Docx streamed_model;
    const xml_docx::XMLDocx expected = std::move(whole).finish(whole_model);
    const xml_docx::XMLDocx built = std::move(streamed).finish(streamed_model);
    EXPECT_EQ(concatenated(built), concatenated(expected));
    ASSERT_TRUE(expected.footnote_rels);
    EXPECT_EQ(built.footnote_rels, expected.footnote_rels);
    EXPECT_EQ(count_of(*expected.footnote_rels, "TargetMode=\"External\""), 2u);
  }
  PackageWriter writer;
  writer.open_footnote(1);
  std::vector<paragraph::Paragraph> pictured{paragraph::Paragraph().add_run(picture_run("png", 7))};
  EXPECT_THROW(writer.add_to_footnote(pictured), std::logic_error);
}

// A list instance held as a restart is written as the Numbering of its one
// level override; and a numbering part of very many, where the document part
// is spooled, goes to a spool of its own byte for byte, the restarts let go.
TEST(PackageAssembly, ListInstancesHeldAsRestartsAreWrittenAsTheirNumberings) {
  Docx as_numberings;
  Docx as_restarts;
  for (std::uint64_t i = 0; i < 30000; ++i) {
    const std::uint64_t num_id = 100 + i;
    const std::uint64_t definition = i % 3 == 0 ? 7 : 8;
    numbering::Numbering instance(num_id, definition);
    instance.level_overrides.push_back({i % 9, i % 5});
    as_numberings.numberings().numberings.push_back(std::move(instance));
    as_restarts.numberings().restarts.push_back({num_id, definition, i % 9, i % 5});
  }
  const std::string expected = as_numberings.numberings().build();
  EXPECT_EQ(as_restarts.numberings().build(), expected);
  ASSERT_GT(expected.size(), std::size_t{2} << 20);

  using Part = PackageWriter::DocumentPart;
  for (const Part where : {Part::InMemory, Part::Spooled}) {
    const bool spooled = where == Part::Spooled;
    Docx docx;
    docx.numberings().restarts = as_restarts.numberings().restarts;
    const xml_docx::XMLDocx built = PackageWriter(where).finish(docx);
    EXPECT_EQ(built.numberings_spool.has_value(), spooled);
    EXPECT_EQ(spooled ? built.numberings_spool->read() : built.numberings, expected) << spooled;
    EXPECT_TRUE(docx.numberings().restarts.empty());
  }
}

// A body of very many links to as many targets: their relationships are
// written from the targets as held, into a spool where the document part
// is spooled, and give the part the whole model builds.
TEST(PackageAssembly, ManyHyperlinksAreRelatedAsTheWholeModelRelatesThem) {
  const auto linked = [] {
    Docx docx;
    for (int i = 0; i < 20000; ++i) {
      hyperlink::Hyperlink link({run::Run().add_text("link")});
      link.target = "https://example.com/a/long/path/" + std::to_string(i % 15000) + "?q=&";
      docx.document().children.emplace_back(paragraph::Paragraph().add_hyperlink(link));
    }
    return docx;
  };
  Docx whole = linked();
  const xml_docx::XMLDocx expected = whole.build();
  ASSERT_GT(expected.document_rels.size(), std::size_t{2} << 20);
  EXPECT_EQ(external_relations(expected.document_rels).size(), 15000u);
  using Part = PackageWriter::DocumentPart;
  for (const Part where : {Part::InMemory, Part::Spooled}) {
    const bool spooled = where == Part::Spooled;
    Docx streamed = linked();
    const xml_docx::XMLDocx built = written_block_by_block(streamed, where);
    EXPECT_EQ(built.document_rels_spool.has_value(), spooled);
    EXPECT_EQ(concatenated(built), concatenated(expected)) << spooled;
  }
}

// Every value of `attribute` in `xml`, in order.
std::vector<std::string> attribute_values(const std::string& xml, std::string_view attribute) {
  const std::string key = " " + std::string(attribute) + "=\"";
  std::vector<std::string> values;
  for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
    const std::size_t start = at + key.size();
    values.push_back(xml.substr(start, xml.find('"', start) - start));
  }
  return values;
}

// The target of the relationship `id` in a relationships part, or "" when
// there is none.
std::string target_of(const std::string& rels, const std::string& id) {
  const std::size_t at = rels.find("<Relationship Id=\"" + id + "\" ");
  if (at == std::string::npos) return "";
  const std::string element = rels.substr(at, rels.find("/>", at) - at);
  return attribute_values(element, "Target").at(0);
}

// Checks that every picture of `part` is related from `rels` to a media file
// of the package, and returns the media file names it uses.
std::vector<std::string> related_media(const std::string& part, const std::string& rels,
                                       const xml_docx::XMLDocx& built) {
  std::vector<std::string> names;
  for (const std::string& id : attribute_values(part, "r:embed")) {
    const std::string target = target_of(rels, id);
    EXPECT_EQ(target.rfind("media/", 0), 0u) << id << " dangles";
    const std::string name = target.substr(std::min<std::size_t>(6, target.size()));
    bool stored = false;
    for (const auto& [media_name, bytes] : built.media) stored = stored || media_name == name;
    EXPECT_TRUE(stored) << id << " -> " << target << " is not stored";
    names.push_back(name);
  }
  return names;
}

TEST(PackageAssembly, RelatesPicturesInEveryKindOfContent) {
  Docx docx;
  structured_data_tag::StructuredDataTag box =
      structured_data_tag::StructuredDataTag().add_run(picture_run("png", 2));
  box.check_box = structured_data_tag::CheckBox{true};
  paragraph::Paragraph body = paragraph::Paragraph().add_run(picture_run("png", 1));
  body.children.emplace_back(box);
  body.children.emplace_back(insert::Insert(picture_run("jpg", 3)));
  body.children.emplace_back(delete_::Delete(picture_run("gif", 4)));
  paragraph::Paragraph in_cell;
  in_cell.children.emplace_back(insert::Insert(picture_run("png", 5)));
  in_cell.children.emplace_back(structured_data_tag::StructuredDataTag().add_run(
      run::Run().add_drawing(drawing::Drawing().pic_id("rId9", "unresolved"))));
  table_cell::TableCell cell = table_cell::TableCell().add_paragraph(in_cell);
  docx.document() = document::Document().add_paragraph(body).add_table(
      table::Table({table_row::TableRow({cell})}));
  paragraph::Paragraph tracked;
  tracked.children.emplace_back(insert::Insert(picture_run("png", 7)));
  docx.footnotes().footnotes.push_back(
      footnote::Footnote{1, {paragraph::Paragraph().add_run(picture_run("svg", 6))}});
  docx.footnotes().footnotes.push_back(footnote::Footnote{2, {text_paragraph("t"), tracked}});

  const xml_docx::XMLDocx built = docx.build();
  ASSERT_EQ(built.media.size(), 7u);
  std::set<std::string> names;
  for (const auto& [name, bytes] : built.media) {
    names.insert(name);
    // Each picture's own bytes, stored once.
    EXPECT_EQ(bytes.size(), 2u) << name;
    EXPECT_EQ(name, "image" + std::to_string(bytes.at(0)) + name.substr(name.find('.'))) << name;
  }
  EXPECT_EQ(names.size(), 7u);

  const std::vector<std::string> body_media =
      related_media(built.document, built.document_rels, built);
  EXPECT_EQ(body_media, (std::vector<std::string>{"image1.png", "image2.png", "image3.jpg",
                                                  "image4.gif", "image5.png"}));
  ASSERT_TRUE(built.footnote_rels);
  const std::vector<std::string> note_media =
      related_media(built.footnotes, *built.footnote_rels, built);
  EXPECT_EQ(note_media, (std::vector<std::string>{"image6.svg", "image7.png"}));
  // Each part relates only its own pictures.
  EXPECT_FALSE(contains(built.document_rels, "image6"));
  EXPECT_FALSE(contains(*built.footnote_rels, "image1."));
  EXPECT_TRUE(
      contains(built.content_type, R"(<Default ContentType="image/svg+xml" Extension="svg" />)"));
  // No theme in this package: no relationship to one from either part.
  EXPECT_FALSE(contains(built.document_rels, "theme"));
  EXPECT_FALSE(contains(*built.footnote_rels, "theme"));
  // The unresolved picture writes no reference at all.
  EXPECT_EQ(attribute_values(built.document, "r:embed").size(), 5u);
}

// Mend: pictures of the same bytes share one media file (and relationship),
// however often and in whichever parts they stand.
TEST(PackageAssembly, StoresEachDistinctPictureOnce) {
  Docx docx;
  paragraph::Paragraph body = paragraph::Paragraph()
                                  .add_run(picture_run("png", 1))
                                  .add_run(picture_run("png", 2))
                                  .add_run(picture_run("svg", 1));
  docx.document() = document::Document().add_paragraph(body).add_paragraph(
      paragraph::Paragraph().add_run(picture_run("png", 1)));
  docx.footnotes().footnotes.push_back(footnote::Footnote{
      1, {paragraph::Paragraph().add_run(picture_run("png", 3)).add_run(picture_run("png", 1))}});
  const xml_docx::XMLDocx built = docx.build();
  ASSERT_EQ(built.media.size(), 3u);
  EXPECT_EQ(built.media[0],
            (std::pair<std::string, std::vector<std::uint8_t>>{"image1.png", {1, 1}}));
  EXPECT_EQ(built.media[1],
            (std::pair<std::string, std::vector<std::uint8_t>>{"image2.png", {2, 2}}));
  EXPECT_EQ(built.media[2],
            (std::pair<std::string, std::vector<std::uint8_t>>{"image3.png", {3, 3}}));
  EXPECT_EQ(related_media(built.document, built.document_rels, built),
            (std::vector<std::string>{"image1.png", "image2.png", "image1.png", "image1.png"}));
  // The five parts the document relates, and two pictures.
  EXPECT_EQ(attribute_values(built.document_rels, "Target").size(), 5u + 2u);
  ASSERT_TRUE(built.footnote_rels);
  EXPECT_EQ(related_media(built.footnotes, *built.footnote_rels, built),
            (std::vector<std::string>{"image3.png", "image1.png"}));
  EXPECT_EQ(docx.footnote_rels->images, (std::vector<std::pair<std::uint64_t, std::string>>{
                                            {3, "image3.png"}, {1, "image1.png"}}));
  // The shared file keeps the first picture's extension.
  EXPECT_FALSE(contains(built.content_type, "svg"));
}

// Mend: a package holds as many distinct pictures as its 65,535 entries
// leave room for. A picture beyond the room of any package is refused as it
// is met, with the limit, not when the archive is written; one beyond the
// room of the package made (a theme takes two entries, footnote
// relationships one) when it is finished.
TEST(PackageAssembly, RefusesMoreDistinctPicturesThanAPackageHolds) {
  const auto picture = [](std::uint32_t k) {
    const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(k),
                                          static_cast<std::uint8_t>(k >> 8),
                                          static_cast<std::uint8_t>(k >> 16)};
    document::DocumentChild child = paragraph::Paragraph().add_run(
        run::Run().add_drawing(drawing::Drawing().pic(pic::Pic(bytes, "png", 1, 1, "p"))));
    return child;
  };
  const auto too_many = [](std::size_t room) {
    return "The document holds more than " + std::to_string(room) +
           " distinct pictures: a DOCX package holds at most 65535 parts";
  };
  // The entries of the package made, or the failure.
  const auto package_of = [&](std::uint32_t pictures, bool theme) -> std::string {
    PackageWriter writer;
    for (std::uint32_t k = 0; k < pictures; ++k) {
      document::DocumentChild child = picture(k);
      writer.add(child);
    }
    Docx docx;
    if (theme) docx.theme = "<a:theme/>";
    try {
      std::string error;
      const std::string bytes = zip_to_bytes(std::move(writer).finish(docx), &error);
      if (!error.empty()) return error;
      // The entry count of the end record, 22 bytes from the end but for the comment.
      const std::size_t end = bytes.size() - 22 - ooxpack::zipper::ARCHIVE_COMMENT.size();
      return std::to_string(static_cast<unsigned char>(bytes[end + 10]) |
                            static_cast<unsigned char>(bytes[end + 11]) << 8) +
             " entries";
    } catch (const velmora::Failure& failure) {
      return failure.what();
    }
  };
  const std::vector<std::tuple<std::uint32_t, bool, std::string>> cases = {
      {65515, true, "65535 entries"},
      {65516, true, too_many(65515)},
      {65517, false, "65535 entries"},
  };
  for (const auto& [pictures, theme, expected] : cases) {
    SCOPED_TRACE(pictures);
    EXPECT_EQ(package_of(pictures, theme), expected);
  }

  PackageWriter writer;
  for (std::uint32_t k = 0; k < 65517; ++k) {
    document::DocumentChild child = picture(k);
    writer.add(child);
  }
  // The same bytes again need no new file.
  document::DocumentChild again = picture(0);
  EXPECT_NO_THROW(writer.add(again));
  document::DocumentChild one_more = picture(65517);
  try {
    writer.add(one_more);
    ADD_FAILURE() << "no failure";
  } catch (const velmora::Failure& failure) {
    EXPECT_EQ(failure.what(), too_many(65517));
  }
}

TEST(PackageAssembly, GathersCommentsInDocumentOrder) {
  Docx docx;
  EXPECT_FALSE(contains(docx.build().document_rels, "rId4"));
  auto commented = [](std::uint64_t id) {
    paragraph::Paragraph p;
    p.children.emplace_back(comment_range_start::CommentRangeStart(
        id, comment::Comment{text_paragraph("c"), "a", "d", id}));
    return p;
  };
  table_cell::TableCell cell = table_cell::TableCell().add_paragraph(commented(2));
  docx.document() = document::Document()
                        .add_paragraph(commented(1))
                        .add_table(table::Table({table_row::TableRow({cell})}))
                        .add_paragraph(commented(3));
  const xml_docx::XMLDocx built = docx.build();
  ASSERT_EQ(docx.comments.comments.size(), 3u);
  EXPECT_EQ(docx.comments.comments[1].id, 2u);
  EXPECT_TRUE(contains(built.document_rels, R"(Id="rId4")"));
  EXPECT_TRUE(
      contains(built.comments, R"(<w:comment w:id="3" w:author="a" w:date="d" w:initials="">)"));
}

}  // namespace
