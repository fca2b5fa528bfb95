// Package reading: finding and resolving parts, the failures of crafted
// packages, and packages we write read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "ooxpack/reader.hpp"
#include "reader_support.hpp"
#include "velmora/error.hpp"

namespace {

namespace el = ooxpack::documents::elements;
namespace rs = reader_support;
using ooxpack::documents::Docx;
using ooxpack::reader::read_docx;

// "ok", the text form of the ReaderError, or "Failure: " + the message of a
// failure of its own.
std::string outcome_or_failure(std::string_view bytes) {
  try {
    auto result = read_docx(bytes);
    if (result.index() == 0) return "ok";
    return ooxpack::reader::errors::debug_text(std::get<1>(result));
  } catch (const velmora::Failure& failure) {
    return std::string("Failure: ") + failure.what();
  }
}

Docx read_ok(std::string_view bytes) {
  auto result = read_docx(bytes);
  if (result.index() != 0) {
    ADD_FAILURE() << ooxpack::reader::errors::debug_text(std::get<1>(result));
    return Docx();
  }
  return std::move(std::get<0>(result));
}

std::vector<rs::Entry> without(std::vector<rs::Entry> entries, std::string_view name) {
  std::erase_if(entries, [&](const rs::Entry& e) { return e.name == name; });
  return entries;
}

std::vector<rs::Entry> with(std::vector<rs::Entry> entries, rs::Entry entry) {
  entries = without(std::move(entries), entry.name);
  entries.push_back(std::move(entry));
  return entries;
}

const std::string PNG = "\x89PNG\r\n\x1a\n-bytes";

std::string drawing_xml(std::string_view rid, std::string_view name) {
  return "<w:r><w:drawing><wp:inline><pic:cNvPr name='" + std::string(name) +
         "'/><a:blip r:embed='" + std::string(rid) + "'/></wp:inline></w:drawing></w:r>";
}

const std::string PARA = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";

// Crafted packages and the text each fails with.
std::vector<std::pair<std::string, std::string>> crafted_packages() {
  const auto base = rs::minimal_entries(PARA);
  const std::string valid = rs::zip(base);
  return {
      {"not a zip at all", "ZipError(Not a zip archive)"},
      {"", "ZipError(No such file: [Content_Types].xml)"},
      {valid.substr(0, valid.size() / 2), "ZipError(Not a zip archive)"},
      {rs::zip({}), "ZipError(No such file: [Content_Types].xml)"},
      {rs::zip(without(base, "[Content_Types].xml")),
       "ZipError(No such file: [Content_Types].xml)"},
      {rs::zip(without(base, "_rels/.rels")), "ZipError(No such file: _rels/.rels)"},
      {rs::zip(with(base, rs::stored("_rels/.rels", rs::rels_xml({{"rId1", "styles", "x"}})))),
       "DocumentNotFoundError"},
      {rs::zip(without(base, "word/document.xml")), "ZipError(No such file: word/document.xml)"},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(504, '\0'),
       "ZipError(Not a zip archive: the document is encrypted (password-protected) or is an OLE "
       "compound file, not a DOCX package)"},
      {rs::zip(with(base, rs::stored("word/document.xml", "<w:document><w:body>"))),
       "XMLReadError (word/document.xml, line 1, column 1: a name whose namespace prefix is "
       "malformed or not bound)"},
      {rs::zip(with(base, rs::stored("_rels/.rels", "<Relationships>"))),
       "XMLReadError (_rels/.rels, line 1, column 16: no element found)"},
      {rs::zip(with(base, rs::stored("word/document.xml",
                                     rs::document_xml("<w:p><w:bookmarkEnd w:id='x'/></w:p>")))),
       "ok"},
      {rs::zip(with(base, rs::stored("word/document.xml",
                                     rs::document_xml("<w:tbl><w:tblGrid><w:gridCol w:w=''/>"
                                                      "</w:tblGrid></w:tbl>")))),
       "ok"},
      {rs::zip(with(base, rs::stored("word/document.xml",
                                     rs::document_xml("<w:tbl><w:tblPr><w:jc w:val='both'/>"
                                                      "</w:tblPr></w:tbl>")))),
       "TypeError(unknown table justification \"both\")"},
      {rs::zip({rs::stored("[Content_Types].xml", "<Types/>"),
                rs::stored("_rels/.rels",
                           rs::rels_xml({{"rId1", std::string(rs::OFFICE_DOCUMENT), "word/"}})),
                rs::stored("word/", rs::document_xml(PARA))}),
       "DocumentRelsNotFoundError"},
  };
}

TEST(PackageReader, CraftedPackagesFailWithTheirText) {
  const auto cases = crafted_packages();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(outcome_or_failure(cases[i].first), cases[i].second);
  }
  EXPECT_EQ(outcome_or_failure(rs::zip(rs::minimal_entries(PARA))), "ok");
}

// What reading the package (its bytes, or a file) block by block gives:
// "ok", the text form of the ReaderError, or "Failure: " + the message of
// another failure. The blocks handed over are kept in `blocks`; the handing of
// block `failing_block` fails, as a conversion that fails would.
template <typename Source>
std::string outcome_by_blocks(
    Source source, std::vector<ooxpack::documents::document::DocumentChild>* blocks = nullptr,
    std::size_t failing_block = SIZE_MAX) {
  try {
    auto opened = ooxpack::reader::PackageReader::open(source);
    if (opened.index() == 1) return ooxpack::reader::errors::debug_text(std::get<1>(opened));
    auto& package = std::get<0>(opened);
    std::size_t handed = 0;
    const auto error = package.read_body([&](ooxpack::documents::document::DocumentChild child) {
      if (handed++ == failing_block) throw velmora::Failure("conversion failed");
      if (blocks != nullptr) blocks->push_back(std::move(child));
    });
    return error ? ooxpack::reader::errors::debug_text(*error) : "ok";
  } catch (const velmora::Failure& failure) {
    return std::string("Failure: ") + failure.what();
  }
}

// The same, with the package read from a file holding the bytes; the reader
// closes the file's descriptor, whatever the outcome.
std::string outcome_from_file(
    std::string_view bytes,
    std::vector<ooxpack::documents::document::DocumentChild>* blocks = nullptr) {
  char path[] = "/tmp/ooxpack_package_test_XXXXXX";
  const int written = mkstemp(path);
  if (written < 0) return "no temporary file";
  const bool whole =
      ::write(written, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(written);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  ::unlink(path);
  if (!whole || fd < 0) return "temporary file not written";
  std::string outcome = outcome_by_blocks(ooxpack::reader::read_zip::ArchiveFile{fd}, blocks);
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is left open";
  return outcome;
}

std::string with_document(std::string_view body) {
  return rs::zip(
      with(rs::minimal_entries(PARA), rs::stored("word/document.xml", rs::document_xml(body))));
}

TEST(PackageReader, ReadByBlocksFailsAsTheWholeRead) {
  auto cases = crafted_packages();
  const std::string missing_image =
      "<w:p><w:r><w:drawing><a:blip r:embed='rId9'/></w:drawing></w:r></w:p>";
  const std::string missing_link = "<w:p><w:hyperlink r:id='rId9'/></w:p>";
  auto base = rs::minimal_entries(PARA);
  const std::string broken_document = "<w:document><w:body>";
  // Packages with several faults: the one met first by a whole read wins,
  // whichever comes first in the body.
  std::vector<std::pair<std::string, std::string>> several = {
      {rs::zip(without(with(base, rs::stored("word/document.xml", broken_document)),
                       "word/_rels/document.xml.rels")),
       "XMLReadError (word/document.xml, line 1, column 1: a name whose namespace prefix is "
       "malformed or not bound)"},
      {rs::zip(with(with(base, rs::stored("word/document.xml", broken_document)),
                    rs::stored("word/_rels/document.xml.rels",
                               rs::rels_xml({{"rId1", "styles", "styles.xml"}})))),
       "XMLReadError (word/document.xml, line 1, column 1: a name whose namespace prefix is "
       "malformed or not bound)"},
      {rs::zip(
           with(base, rs::stored("word/document.xml", rs::document_xml(missing_image) + "<w:p>"))),
       "XMLReadError (word/document.xml, line 1, column 899: junk after document element)"},
      {rs::zip(with(
           base,
           rs::stored("word/document.xml",
                      rs::document_xml(missing_image +
                                       "<w:tbl><w:tblPr><w:jc w:val='both'/></w:tblPr></w:tbl>")))),
       "TypeError(unknown table justification \"both\")"},
      {rs::zip(with(
           base,
           rs::stored("word/document.xml",
                      rs::document_xml(missing_link + missing_image +
                                       "<w:tbl><w:tblPr><w:jc w:val='both'/></w:tblPr></w:tbl>")))),
       "TypeError(unknown table justification \"both\")"},
      {rs::zip(without(with(base, rs::stored("word/document.xml",
                                             rs::document_xml(missing_link + missing_image))),
                       "word/_rels/document.xml.rels")),
       "ok"},
  };
  // Faults met while the package opens, before the body is read: a damaged
  // picture of the notes, a styles part that is not XML.
  const auto with_faults = [&](const std::string& body, bool damaged_note, bool broken_styles) {
    const rs::Entry damaged_png{"word/media/note.png", PNG, false,
                                static_cast<std::uint32_t>(PNG.size()), 0};
    auto entries = rs::minimal_entries(body, {{"rId1", "image", "media/body.png"},
                                              {"rId2", "footnotes", "footnotes.xml"},
                                              {"rId3", "styles", "styles.xml"}});
    entries.push_back(
        rs::Entry{"word/media/body.png", PNG, false, static_cast<std::uint32_t>(PNG.size()), 0});
    entries.push_back(damaged_note ? damaged_png : rs::stored("word/media/note.png", PNG));
    entries.push_back(rs::stored(
        "word/footnotes.xml",
        rs::part("footnotes",
                 "<w:footnote w:id='1'><w:p>" + drawing_xml("rId1", "n") + "</w:p></w:footnote>")));
    entries.push_back(rs::stored("word/_rels/footnotes.xml.rels",
                                 rs::rels_xml({{"rId1", "image", "media/note.png"}})));
    entries.push_back(
        rs::stored("word/styles.xml", broken_styles ? "<w:styles>" : rs::part("styles", "")));
    return rs::zip(entries);
  };
  const std::string body_picture = "<w:p>" + drawing_xml("rId1", "b") + "</w:p>";
  const std::string unclosed = PARA + "<w:p>";
  const std::vector<std::pair<std::string, std::string>> before_the_body = {
      {with_faults(PARA, true, false), "ZipError(CRC error: word/media/note.png)"},
      {with_faults(unclosed, true, false),
       "XMLReadError (word/document.xml, line 1, column 849: mismatched tag)"},
      {with_faults(body_picture, true, false), "ZipError(CRC error: word/media/body.png)"},
      {with_faults(body_picture, true, true),
       "XMLReadError (word/styles.xml, line 1, column 1: a name whose namespace prefix is "
       "malformed or not bound)"},
      {with_faults(unclosed, false, true),
       "XMLReadError (word/document.xml, line 1, column 849: mismatched tag)"},
  };
  several.insert(several.end(), before_the_body.begin(), before_the_body.end());
  cases.insert(cases.end(), several.begin(), several.end());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(outcome_or_failure(cases[i].first), cases[i].second);
    EXPECT_EQ(outcome_by_blocks(std::string_view(cases[i].first)), cases[i].second);
    EXPECT_EQ(outcome_from_file(cases[i].first), cases[i].second);
  }
}

TEST(PackageReader, ReadByBlocksHoldsBackAConversionFailureUntilTheBodyIsRead) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {with_document(PARA + PARA), "Failure: conversion failed"},
      {with_document(PARA + "<w:tbl><w:tblPr><w:jc w:val='both'/></w:tblPr></w:tbl>"),
       "TypeError(unknown table justification \"both\")"},
      // A picture part whose checksum does not match fails as it is resolved.
      {rs::zip(with(
           rs::minimal_entries(PARA + "<w:p>" + drawing_xml("rId1", "p") + "</w:p>",
                               {{"rId1", "image", "media/p.png"}}),
           rs::Entry{"word/media/p.png", PNG, false, static_cast<std::uint32_t>(PNG.size()), 0})),
       "ZipError(CRC error: word/media/p.png)"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    std::vector<ooxpack::documents::document::DocumentChild> blocks;
    EXPECT_EQ(outcome_by_blocks(cases[i].first, &blocks, 0), cases[i].second);
    // No block is handed over once one has failed.
    EXPECT_TRUE(blocks.empty());
  }
}

TEST(PackageReader, ReadByBlocksGivesTheBodyOfTheWholeRead) {
  const std::string body =
      PARA + "<w:tbl><w:tr><w:tc>" + PARA + "</w:tc></w:tr></w:tbl>" +
      "<w:p><w:hyperlink r:id='rId5'><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>" + PARA;
  const std::vector<rs::Rel> rels = {{"rId5", "hyperlink", "https://example.org/"}};
  const std::string document = rs::document_xml(body);
  // A long document, so that its part is inflated in many pieces.
  std::string long_body;
  for (int i = 0; i < 5000; ++i)
    long_body += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  const std::vector<std::string> packages = {
      rs::zip(rs::minimal_entries(body, rels)),
      rs::zip(with(rs::minimal_entries(body, rels), rs::deflated("word/document.xml", document))),
      rs::zip(with(rs::minimal_entries(body, rels),
                   rs::stored("word/document.xml", "\xEF\xBB\xBF" + document))),
      rs::zip(with(rs::minimal_entries(body, rels),
                   rs::deflated("word/document.xml", rs::document_xml(long_body)))),
  };
  for (std::size_t i = 0; i < packages.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    Docx whole = read_ok(packages[i]);
    std::vector<ooxpack::documents::document::DocumentChild> blocks;
    EXPECT_EQ(outcome_by_blocks(std::string_view(packages[i]), &blocks), "ok");
    EXPECT_EQ(blocks, whole.document().children);
    EXPECT_GE(blocks.size(), 4u);
    std::vector<ooxpack::documents::document::DocumentChild> from_file;
    EXPECT_EQ(outcome_from_file(packages[i], &from_file), "ok");
    EXPECT_EQ(from_file, blocks);
  }
}

// The paragraphs of a table's cells, nested tables' included, in document
// order.
void cell_paragraphs(const el::table::Table& table, std::vector<el::paragraph::Paragraph>& out) {
  for (const auto& row : table.rows) {
    for (const auto& cell : row.cells) {
      for (const auto& content : cell.children) {
        if (const auto* paragraph = std::get_if<el::paragraph::Paragraph>(&content)) {
          out.push_back(*paragraph);
        } else {
          cell_paragraphs(*std::get<el::table_cell::NestedTable>(content), out);
        }
      }
    }
  }
}

// The table with its cells' properties alone, as a read that hands the
// content of cells on leaves it.
el::table::Table without_content(el::table::Table table) {
  for (auto& row : table.rows) {
    for (auto& cell : row.cells) cell.children.clear();
  }
  return table;
}

// Mend: with a sink for the content of cells, a table's content is not
// held: each cell is opened and closed around its content, each paragraph
// (of a nested table too) handed on as it is read, its pictures resolved in
// the order of the whole read, and a nested table once its cells are done;
// the tables keep their cells' properties alone.
TEST(PackageReader, ReadByBlocksHandsOnTheContentOfCellsAsItIsRead) {
  const std::string body = "<w:p>" + drawing_xml("rId1", "body") +
                           "</w:p><w:tbl><w:tr><w:tc><w:tcPr><w:vAlign w:val='center'/></w:tcPr>"
                           "<w:p><w:pPr><w:jc w:val='center'/></w:pPr>" +
                           drawing_xml("rId1", "cell") +
                           "</w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>inner</w:t></w:r></w:p>"
                           "</w:tc></w:tr></w:tbl><w:p/></w:tc><w:tc>" +
                           PARA + "</w:tc></w:tr></w:tbl><w:p>" + drawing_xml("rId1", "after") +
                           "</w:p>";
  auto entries = rs::minimal_entries(body, {{"rId1", "image", "media/image1.png"}});
  entries.push_back(rs::stored("word/media/image1.png", PNG));
  const std::string bytes = rs::zip(entries);
  const Docx whole = read_ok(bytes);
  ASSERT_EQ(whole.document().children.size(), 3u);
  const auto& whole_table = std::get<el::table::Table>(whole.document().children.at(1));
  std::vector<el::paragraph::Paragraph> expected;
  cell_paragraphs(whole_table, expected);
  ASSERT_EQ(expected.size(), 4u);
  const auto& whole_nested =
      *std::get<el::table_cell::NestedTable>(whole_table.rows.at(0).cells.at(0).children.at(1));

  auto opened = ooxpack::reader::PackageReader::open(bytes);
  ASSERT_EQ(opened.index(), 0u);
  std::vector<std::string> order;
  std::vector<ooxpack::documents::document::DocumentChild> blocks;
  std::vector<el::paragraph::Paragraph> cells;
  std::vector<el::table::Table> nested;
  const auto error = std::get<0>(opened).read_body(
      [&](ooxpack::documents::document::DocumentChild child) {
        order.push_back(std::holds_alternative<el::table::Table>(child) ? "table" : "paragraph");
        blocks.push_back(std::move(child));
      },
      [&](el::paragraph::Paragraph) { order.push_back("piece"); },
      ooxpack::reader::document::Runs::AsWritten,
      {[&](el::paragraph::Paragraph paragraph) {
         order.push_back("cell paragraph");
         cells.push_back(std::move(paragraph));
       },
       [&] { order.push_back("begin cell"); },
       [&](const el::table::Table& table) {
         order.push_back("nested table");
         nested.push_back(table);
       },
       [&] { order.push_back("end cell"); }});
  EXPECT_FALSE(error);
  EXPECT_EQ(order, (std::vector<std::string>{
                       "paragraph", "begin cell", "cell paragraph", "begin cell", "cell paragraph",
                       "end cell", "nested table", "cell paragraph", "end cell", "begin cell",
                       "cell paragraph", "end cell", "table", "paragraph"}));
  EXPECT_EQ(cells, expected);
  EXPECT_EQ(cells.front().property.align(), "center");
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested.front(), without_content(whole_nested));
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks.at(0), whole.document().children.at(0));
  EXPECT_EQ(blocks.at(2), whole.document().children.at(2));
  const auto& table = std::get<el::table::Table>(blocks.at(1));
  EXPECT_EQ(table, without_content(whole_table));
  EXPECT_TRUE(table.rows.at(0).cells.at(0).property.vertical_align.has_value());
}

TEST(PackageReader, ReadByBlocksFailsOnAMainDocumentThatLiesAboutItsSize) {
  const std::string document = rs::document_xml(PARA);
  auto shorter = rs::stored("word/document.xml", document);
  shorter.size += 10;
  auto longer = rs::stored("word/document.xml", document);
  longer.size -= 10;
  for (const auto& entry : {shorter, longer}) {
    const std::string bytes = rs::zip(with(rs::minimal_entries(PARA), entry));
    EXPECT_NE(outcome_or_failure(bytes), "ok");
    EXPECT_EQ(outcome_by_blocks(std::string_view(bytes)), outcome_or_failure(bytes));
    EXPECT_EQ(outcome_from_file(bytes), outcome_or_failure(bytes));
  }
}

// The file is opened once and read as the body needs it: cut short after it
// is opened, the body's read fails as a ZIP error where the data ends.
TEST(PackageReader, AFileCutShortAfterItIsOpenedFailsAsAZipError) {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "<w:p><w:r><w:t>paragraph</w:t></w:r></w:p>";
  const std::string bytes = rs::zip(rs::minimal_entries(body));
  char path[] = "/tmp/ooxpack_package_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  auto opened = ooxpack::reader::PackageReader::open(ooxpack::reader::read_zip::ArchiveFile{fd});
  ASSERT_EQ(opened.index(), 0u);
  ASSERT_EQ(::truncate(path, static_cast<off_t>(bytes.size() / 2)), 0);
  ::unlink(path);
  std::size_t blocks = 0;
  const auto error = std::get<0>(opened).read_body([&](auto) { ++blocks; });
  ASSERT_TRUE(error);
  EXPECT_EQ(ooxpack::reader::errors::debug_text(*error),
            "ZipError(Premature end of file: word/document.xml)");
  EXPECT_LT(blocks, 5000u);
}

TEST(PackageReader, FindsPartsThroughRelationships) {
  std::vector<rs::Entry> entries = {
      rs::stored("[Content_Types].xml", "<Types/>"),
      rs::stored("_rels/.rels",
                 rs::rels_xml({{"rId2", "metadata/core-properties", "docProps/core.xml"},
                               {"rId1", std::string(rs::OFFICE_DOCUMENT), "word\\main.xml"},
                               {"rId3", std::string(rs::OFFICE_DOCUMENT), "other.xml"}})),
      rs::deflated("word/main.xml", "\xEF\xBB\xBF" + rs::document_xml(PARA)),
      rs::stored("word/_rels/main.xml.rels", rs::rels_xml({{"rId1", "styles", "/word/s.xml"},
                                                           {"rId2", "numbering", "n.xml"},
                                                           {"rId3", "footnotes", "notes/f.xml"},
                                                           {"rId4", "endnotes", "e.xml"}})),
      rs::stored("word/s.xml",
                 rs::part("styles", "<w:style w:styleId='A'><w:name w:val='a'/></w:style>")),
      rs::stored("word/n.xml", rs::part("numbering", "<w:num w:numId='4'/>")),
      rs::stored("word/notes/f.xml",
                 rs::part("footnotes",
                          "<w:footnote w:id='1'><w:p><w:hyperlink r:id='rIdF'>"
                          "<w:r><w:t>l</w:t></w:r></w:hyperlink></w:p></w:footnote>")),
      rs::stored("word/notes/_rels/f.xml.rels",
                 rs::rels_xml({{"rIdF", "hyperlink", "https://example.org/f"}})),
      rs::stored("word/e.xml", rs::part("endnotes",
                                        "<w:endnote w:id='1'><w:p><w:hyperlink r:id='rIdE'>"
                                        "<w:r><w:t>l</w:t></w:r></w:hyperlink></w:p></w:endnote>")),
      rs::stored("word/theme/theme1.xml", "<a:theme>\xC3\xA9</a:theme>"),
  };
  Docx docx = read_ok(rs::zip(entries));
  ASSERT_EQ(docx.document().children.size(), 1u);
  ASSERT_EQ(docx.styles().styles.size(), 1u);
  EXPECT_EQ(docx.styles().styles[0].name(), "a");
  EXPECT_EQ(docx.numberings().numberings.at(0).num_id, 4u);
  const auto& note_link = std::get<el::hyperlink::Hyperlink>(
      docx.footnotes().footnotes.at(0).children.at(0).children.at(0));
  EXPECT_EQ(note_link.target, "https://example.org/f");
  // The endnotes have no relationships part: their links keep no target.
  const auto& end_link = std::get<el::hyperlink::Hyperlink>(
      docx.endnotes().endnotes.at(0).children.at(0).children.at(0));
  EXPECT_FALSE(end_link.target);
  EXPECT_EQ(docx.theme, "<a:theme>\xC3\xA9</a:theme>");
  // What was read on the way is not kept.
  EXPECT_EQ(docx.rels, Docx().rels);
  EXPECT_EQ(docx.content_types, Docx().content_types);

  // A theme that is not UTF-8 is left out; missing optional parts leave the
  // defaults.
  docx = read_ok(rs::zip(with(rs::minimal_entries(PARA),
                              rs::stored("word/theme/theme1.xml", "<a:theme>\xC3</a:theme>"))));
  EXPECT_FALSE(docx.theme);
  EXPECT_EQ(docx.styles(), Docx().styles());
  EXPECT_EQ(docx.numberings(), Docx().numberings());
  EXPECT_TRUE(docx.footnotes().footnotes.empty());

  // A footnote link whose relationship is missing keeps its text, the link
  // left out with a warning.
  entries[7] = rs::stored("word/notes/_rels/f.xml.rels", rs::rels_xml({}));
  testing::internal::CaptureStderr();
  docx = read_ok(rs::zip(entries));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: The hyperlink relationship rIdF is missing from the relationships of "
            "word/notes/f.xml; the link is left out\n");
  const auto& unlinked = docx.footnotes().footnotes.at(0).children.at(0).children;
  ASSERT_EQ(unlinked.size(), 1u);
  EXPECT_EQ(std::get<el::run::Run>(unlinked[0]), el::run::Run().add_text("l"));
}

TEST(PackageReader, ResolvesPicturesAndHyperlinks) {
  const std::string body =
      "<w:p>" + drawing_xml("rId1", "one") +
      "<w:hyperlink r:id='rId5'><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>" +
      drawing_xml("rId2", "two") + "</w:hyperlink><w:hyperlink w:anchor='top'/>" +
      drawing_xml("rId3", "web") + drawing_xml("rId4", "local") + drawing_xml("rId6", "upper") +
      drawing_xml("rId7", "noext") + drawing_xml("rId8", "odd") + drawing_xml("rId9", "backslash") +
      drawing_xml("rId10", "absolute") + "<w:ins>" + drawing_xml("rId1", "inserted") +
      "</w:ins></w:p><w:tbl><w:tr><w:tc><w:p>" + drawing_xml("rId1", "cell") +
      "</w:p></w:tc></w:tr></w:tbl>";
  auto entries = rs::minimal_entries(body, {{"rId1", "image", "media/image1.png"},
                                            {"rId2", "image", "media/image2.jpeg"},
                                            {"rId3", "image", "https://example.org/a.png"},
                                            {"rId4", "image", "file:///etc/hostname"},
                                            {"rId5", "hyperlink", "mailto:someone@example.org"},
                                            {"rId6", "image", "HTTP://example.org/b.png"},
                                            {"rId7", "image", "media/picture"},
                                            {"rId8", "image", "media/odd.p%g"},
                                            {"rId9", "image", "media\\image1.png"},
                                            {"rId10", "image", "/word/media/image1.png"}});
  entries.push_back(rs::stored("word/media/image1.png", PNG));
  entries.push_back(rs::deflated("word/media/image2.jpeg", "jpeg-bytes"));
  entries.push_back(rs::stored("word/media/picture", "raw"));
  entries.push_back(rs::stored("word/media/odd.p%g", "odd"));
  Docx docx = read_ok(rs::zip(entries));
  const auto& p = std::get<el::paragraph::Paragraph>(docx.document().children.at(0));
  auto drawing_at = [&](std::size_t child) -> const el::drawing::Drawing& {
    const auto* run = std::get_if<el::run::Run>(&p.children.at(child));
    if (run == nullptr) {
      const auto& link = std::get<el::hyperlink::Hyperlink>(p.children.at(child));
      // After the formula that starts the link's text.
      return std::get<el::drawing::Drawing>(
          std::get<el::run::Run>(link.children.at(1)).children.at(0));
    }
    return std::get<el::drawing::Drawing>(run->children.at(0));
  };
  auto pic_at = [&](std::size_t child) {
    return std::get<el::pic::Pic>(*drawing_at(child).drawing_data);
  };
  auto ref_at = [&](std::size_t child) {
    return std::get<el::drawing::PicId>(*drawing_at(child).drawing_data);
  };
  EXPECT_EQ(pic_at(0).id, 1u);
  EXPECT_EQ(pic_at(0).extension, "png");
  EXPECT_EQ(pic_at(0).name, "one");
  const auto first = pic_at(0);
  EXPECT_EQ(std::string(first.image.begin(), first.image.end()), PNG);
  EXPECT_EQ(pic_at(0).width, 100u);
  EXPECT_EQ(pic_at(0).height, 100u);
  EXPECT_EQ(pic_at(1).id, 2u);
  EXPECT_EQ(pic_at(1).extension, "jpeg");
  EXPECT_EQ(std::get<el::hyperlink::Hyperlink>(p.children[1]).target, "mailto:someone@example.org");
  EXPECT_FALSE(std::get<el::hyperlink::Hyperlink>(p.children[2]).target);
  // Targets outside the package stay unresolved, the target in place of the
  // relationship id: nothing is fetched, the local disk is never read.
  EXPECT_EQ(ref_at(3).rid, "https://example.org/a.png");
  EXPECT_EQ(ref_at(4).rid, "file:///etc/hostname");
  EXPECT_EQ(ref_at(5).rid, "HTTP://example.org/b.png");
  EXPECT_EQ(pic_at(6).id, 3u);
  EXPECT_EQ(pic_at(6).extension, "");
  // An extension that could not name a media file safely is dropped; a
  // target written with backslashes finds its entry.
  EXPECT_EQ(pic_at(7).extension, "");
  EXPECT_EQ(pic_at(7).id, 4u);
  EXPECT_EQ(pic_at(8).extension, "png");
  // A target from the package root is read from there.
  EXPECT_EQ(pic_at(9).name, "absolute");
  EXPECT_EQ(pic_at(9).image.size(), PNG.size());
  // Runs inside a tracked insertion are current text: their pictures are
  // resolved too.
  const auto& ins = std::get<el::insert::Insert>(p.children.at(10));
  EXPECT_EQ(
      std::get<el::pic::Pic>(*std::get<el::drawing::Drawing>(ins.run.children.at(0)).drawing_data)
          .id,
      7u);
  const auto& table = std::get<el::table::Table>(docx.document().children.at(1));
  const auto& cell_p = std::get<0>(table.rows.at(0).cells.at(0).children.at(0));
  const auto& cell_drawing =
      std::get<el::drawing::Drawing>(std::get<el::run::Run>(cell_p.children.at(0)).children.at(0));
  EXPECT_EQ(std::get<el::pic::Pic>(*cell_drawing.drawing_data).id, 8u);

  // A picture entry that is missing is left out with a warning; the rest is
  // read.
  testing::internal::CaptureStderr();
  EXPECT_EQ(outcome_or_failure(rs::zip(without(entries, "word/media/image2.jpeg"))), "ok");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: The picture part word/media/image2.jpeg is missing from the package; the "
            "picture is left out\n");
}

// Packages a word processor opens although one detail is amiss: each is
// read, what is missing is left out and named in a warning.
TEST(PackageReader, OneBadDetailDoesNotRefuseThePackage) {
  const auto base = rs::minimal_entries(PARA);
  const std::string picture = drawing_xml("rId1", "pic");
  struct Case {
    std::string name;
    std::vector<rs::Entry> entries;
    std::string warnings;
  };
  const std::vector<Case> cases = {
      {"no document relationships", without(base, "word/_rels/document.xml.rels"), ""},
      {"styles part missing",
       with(base, rs::stored("word/_rels/document.xml.rels",
                             rs::rels_xml({{"rId1", "styles", "styles.xml"}}))),
       "Warning: The styles part word/styles.xml is missing from the package; the document is "
       "read without it\n"},
      {"numbering and notes parts missing",
       with(base, rs::stored("word/_rels/document.xml.rels",
                             rs::rels_xml({{"rId1", "numbering", "numbering.xml"},
                                           {"rId2", "footnotes", "footnotes.xml"},
                                           {"rId3", "endnotes", "endnotes.xml"}}))),
       "Warning: The numbering part word/numbering.xml is missing from the package; the "
       "document is read without it\n"
       "Warning: The footnotes part word/footnotes.xml is missing from the package; the "
       "document is read without it\n"
       "Warning: The endnotes part word/endnotes.xml is missing from the package; the "
       "document is read without it\n"},
      {"picture part missing",
       rs::minimal_entries("<w:p>" + picture + "</w:p>", {{"rId1", "image", "media/image1.png"}}),
       "Warning: The picture part word/media/image1.png is missing from the package; the "
       "picture is left out\n"},
      {"picture and hyperlink relationships missing",
       rs::minimal_entries("<w:p>" + picture + "<w:hyperlink r:id='rId2' w:anchor='a'>" +
                               "<w:r><w:t>site</w:t></w:r><m:oMath><m:r><m:t>x</m:t></m:r>" +
                               "</m:oMath></w:hyperlink><w:hyperlink r:id='rId3'>" +
                               "<w:r><w:t>kept</w:t></w:r></w:hyperlink></w:p>" +
                               "<w:tbl><w:tr><w:tc><w:p><w:hyperlink r:id='rId4'/>" + picture +
                               "</w:p></w:tc></w:tr></w:tbl>",
                           {{"rId3", "hyperlink", "https://example.org/"}}),
       "Warning: The picture relationship rId1 is missing from the relationships of "
       "word/document.xml; the picture is left out\n"
       "Warning: The hyperlink relationship rId2 is missing from the relationships of "
       "word/document.xml; the link is left out\n"
       "Warning: The hyperlink relationship rId4 is missing from the relationships of "
       "word/document.xml; the link is left out\n"
       "Warning: The picture relationship rId1 is missing from the relationships of "
       "word/document.xml; the picture is left out\n"},
      {"relationships part missing",
       without(rs::minimal_entries("<w:p>" + picture + "</w:p>"), "word/_rels/document.xml.rels"),
       "Warning: The picture relationship rId1 is missing from the relationships of "
       "word/document.xml; the picture is left out\n"},
      {"negative bookmark id",
       rs::minimal_entries("<w:p><w:bookmarkStart w:id='-1' w:name='_GoBack'/>"
                           "<w:bookmarkEnd w:id='-1'/></w:p>"),
       "Warning: The bookmark id -1 is negative or too large to keep; the id is left out\n"
       "Warning: The bookmark end id -1 is negative or too large to keep; the id is left out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = rs::zip(c.entries);
    testing::internal::CaptureStderr();
    const std::string whole = outcome_or_failure(bytes);
    const std::string whole_warnings = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    const std::string by_blocks = outcome_by_blocks(std::string_view(bytes));
    const std::string block_warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(whole, "ok");
    EXPECT_EQ(by_blocks, "ok");
    EXPECT_EQ(whole_warnings, c.warnings);
    EXPECT_EQ(block_warnings, c.warnings);
  }
  // The missing picture is left out; the paragraph is read.
  testing::internal::CaptureStderr();
  Docx docx = read_ok(rs::zip(cases.at(3).entries));
  const auto& run = std::get<el::run::Run>(
      std::get<el::paragraph::Paragraph>(docx.document().children.at(0)).children.at(0));
  const auto& drawing = std::get<el::drawing::Drawing>(run.children.at(0));
  EXPECT_TRUE(std::holds_alternative<el::drawing::PicId>(*drawing.drawing_data));

  // A picture whose relationship is missing keeps no data; a link whose
  // relationship is missing gives its runs and formulas back to the
  // paragraph, in place.
  docx = read_ok(rs::zip(cases.at(4).entries));
  testing::internal::GetCapturedStderr();
  const auto& p = std::get<el::paragraph::Paragraph>(docx.document().children.at(0));
  ASSERT_EQ(p.children.size(), 4u);
  EXPECT_FALSE(std::get<el::drawing::Drawing>(std::get<el::run::Run>(p.children[0]).children.at(0))
                   .drawing_data);
  EXPECT_EQ(std::get<el::run::Run>(p.children[1]), el::run::Run().add_text("site"));
  EXPECT_EQ(std::get<el::math::Math>(p.children[2]).text, "<m:r><m:t>x</m:t></m:r>");
  EXPECT_EQ(std::get<el::hyperlink::Hyperlink>(p.children[3]).target, "https://example.org/");
  const auto& table = std::get<el::table::Table>(docx.document().children.at(1));
  const auto& cell =
      std::get<el::paragraph::Paragraph>(table.rows.at(0).cells.at(0).children.at(0));
  ASSERT_EQ(cell.children.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<el::run::Run>(cell.children[0]));
}

}  // namespace

TEST(PackageReader, AnXmlFaultNamesItsPartWhereAndWhy) {
  const std::string broken = "<?xml version='1.0'?>\n<x:root xmlns:x='u'>\n  <x:a></x:root>";
  const std::vector<rs::Rel> parts = {{"rId1", "styles", "styles.xml"},
                                      {"rId2", "numbering", "numbering.xml"},
                                      {"rId3", "footnotes", "footnotes.xml"},
                                      {"rId4", "endnotes", "endnotes.xml"}};
  const auto base = rs::minimal_entries(PARA, parts);
  const std::string notes = rs::part("footnotes", "");
  const std::string at = ", line 3, column 10: mismatched tag)";
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The content types are read as far as they are well formed.
      {rs::zip(with(base, rs::stored("[Content_Types].xml", broken))), "ok"},
      {rs::zip(with(base, rs::stored("_rels/.rels", broken))), "XMLReadError (_rels/.rels" + at},
      {rs::zip(with(base, rs::stored("word/_rels/document.xml.rels", broken))),
       "XMLReadError (word/_rels/document.xml.rels" + at},
      {rs::zip(with(base, rs::stored("word/document.xml", broken))),
       "XMLReadError (word/document.xml" + at},
      {rs::zip(with(base, rs::stored("word/styles.xml", broken))),
       "XMLReadError (word/styles.xml" + at},
      {rs::zip(with(base, rs::stored("word/numbering.xml", broken))),
       "XMLReadError (word/numbering.xml" + at},
      {rs::zip(with(base, rs::stored("word/footnotes.xml", broken))),
       "XMLReadError (word/footnotes.xml" + at},
      {rs::zip(with(with(base, rs::stored("word/footnotes.xml", notes)),
                    rs::stored("word/_rels/footnotes.xml.rels", broken))),
       "XMLReadError (word/_rels/footnotes.xml.rels" + at},
      {rs::zip(with(base, rs::stored("word/endnotes.xml", broken))),
       "XMLReadError (word/endnotes.xml" + at},
      // A fault that is not the parser's names the part but no position.
      {with_document("<w:p><w:bookmarkEnd/></w:p>"),
       "XMLReadError (word/document.xml: a bookmark without its id)"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(outcome_or_failure(cases[i].first), cases[i].second);
    EXPECT_EQ(outcome_by_blocks(std::string_view(cases[i].first)), cases[i].second);
  }
}

namespace {

// The text of the body's paragraphs, one a line.
std::string body_text(const Docx& docx) {
  std::string text;
  for (const auto& block : docx.document().children) {
    const auto* paragraph = std::get_if<el::paragraph::Paragraph>(&block);
    if (paragraph == nullptr) continue;
    for (const auto& child : paragraph->children) {
      const auto* run = std::get_if<el::run::Run>(&child);
      if (run == nullptr) continue;
      for (const auto& piece : run->children) {
        if (const auto* t = std::get_if<el::text::Text>(&piece)) text += t->text;
      }
    }
    text += "\n";
  }
  return text;
}

}  // namespace

// One attribute that holds no number it can take costs that attribute, not
// the document: it is read as absent (or, beyond its limits, as the nearer
// limit), with one warning that names the part and the attribute however
// often it recurs, and the rest is read.
TEST(PackageReader, ABadNumberIsReadAsAbsentWithOneWarning) {
  struct Case {
    std::string part;  // where the bad value stands
    std::string xml;   // the body's first paragraph, or the styles part's body
    std::string warning;
  };
  const std::string kept = "<w:r><w:t>kept</w:t></w:r>";
  const auto numbered = [&](std::string_view numbering) {
    return "<w:p><w:pPr><w:numPr>" + std::string(numbering) + "</w:numPr></w:pPr>" + kept +
           "</w:p>";
  };
  const std::vector<Case> cases = {
      {"word/document.xml", numbered("<w:ilvl w:val='-1'/><w:numId w:val='1'/>"),
       "The attribute w:val of w:ilvl in word/document.xml holds \"-1\", not a number it can "
       "take; it is read as absent"},
      {"word/document.xml", numbered("<w:ilvl w:val='0'/><w:numId w:val='abc'/>"),
       "The attribute w:val of w:numId in word/document.xml holds \"abc\", not a number it can "
       "take; it is read as absent"},
      {"word/document.xml", "<w:p><w:r><w:footnoteReference w:id='-3'/></w:r>" + kept + "</w:p>",
       "The attribute w:id of w:footnoteReference in word/document.xml holds \"-3\", not a "
       "number it can take; it is read as absent"},
      {"word/document.xml", "<w:p><w:r><w:rPr><w:sz w:val=''/></w:rPr><w:t>kept</w:t></w:r></w:p>",
       "The attribute w:val of w:sz in word/document.xml holds \"\", not a number it can take; "
       "it is read as absent"},
      {"word/document.xml",
       "<w:p><w:pPr><w:spacing w:after='2147483648'/></w:pPr>" + kept + "</w:p>",
       "The attribute w:after of w:spacing in word/document.xml holds \"2147483648\", beyond the "
       "limits of its values; it is read as 2147483647"},
      {"word/document.xml",
       "<w:tbl><w:tblGrid><w:gridCol w:w='wide'/></w:tblGrid></w:tbl><w:p>" + kept + "</w:p>",
       "The attribute w:w of w:gridCol in word/document.xml holds \"wide\", not a number it can "
       "take; it is read as absent"},
      {"word/styles.xml", "<w:style w:styleId='s'><w:pPr><w:ind w:left='1.5.0'/></w:pPr></w:style>",
       "The attribute w:left of w:ind in word/styles.xml holds \"1.5.0\", not a number it can "
       "take; it is read as absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    const bool in_styles = c.part == "word/styles.xml";
    // The bad value twice: warned about once.
    const std::string body = in_styles ? PARA : c.xml + c.xml;
    auto entries = rs::minimal_entries(body + "<w:p><w:r><w:t>after</w:t></w:r></w:p>",
                                       {{"rId1", "styles", "styles.xml"}});
    entries.push_back(
        rs::stored("word/styles.xml", rs::part("styles", in_styles ? c.xml + c.xml : "")));
    testing::internal::CaptureStderr();
    const Docx docx = read_ok(rs::zip(entries));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: " + c.warning + "\n");
    EXPECT_EQ(body_text(docx), in_styles ? "x\nafter\n" : "kept\nkept\nafter\n");
  }
  // The value that stands beside a bad one is read.
  const Docx docx =
      read_ok(with_document("<w:p><w:pPr><w:spacing w:before='x' w:after='120'/></w:pPr></w:p>"));
  const auto& p = std::get<el::paragraph::Paragraph>(docx.document().children.at(0));
  ASSERT_TRUE(p.property.spacing);
  EXPECT_FALSE(p.property.spacing->before);
  EXPECT_EQ(p.property.spacing->after, 120);
}

namespace {

// A package whose styles, numbering, notes and relationships each give two
// elements one id: the first says "first", the second "second".
std::string twice_identified_package() {
  const auto style = [](const char* name) {
    return std::string("<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:name w:val=\"") +
           name + "\"/></w:style>";
  };
  const auto level = [](const char* text) {
    return std::string("<w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"") + text + "\"/></w:lvl>";
  };
  const auto definition = [&](const char* text) {
    return "<w:abstractNum w:abstractNumId=\"4\">" + level(text) + "</w:abstractNum>";
  };
  const auto note = [](const char* kind, const char* text) {
    return std::string("<w:") + kind + " w:id=\"1\"><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:" + kind + ">";
  };
  const std::string link =
      "<w:p><w:hyperlink r:id=\"rId5\"><w:r><w:t>link</w:t></w:r></w:hyperlink></w:p>";
  auto entries = rs::minimal_entries(link, {{"rId1", "styles", "styles.xml"},
                                            {"rId2", "numbering", "numbering.xml"},
                                            {"rId3", "footnotes", "footnotes.xml"},
                                            {"rId4", "endnotes", "endnotes.xml"},
                                            {"rId5", "hyperlink", "https://first.example/"},
                                            {"rId5", "hyperlink", "https://second.example/"}});
  entries.push_back(
      rs::stored("word/styles.xml", rs::part("styles", style("first") + style("second"))));
  entries.push_back(rs::stored(
      "word/numbering.xml",
      rs::part("numbering", "<w:abstractNum w:abstractNumId=\"4\">" + level("first") +
                                level("second") + "</w:abstractNum>" + definition("second") +
                                "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"4\"/></w:num>"
                                "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"5\"/></w:num>")));
  entries.push_back(
      rs::stored("word/footnotes.xml",
                 rs::part("footnotes", note("footnote", "first") + note("footnote", "second"))));
  entries.push_back(
      rs::stored("word/endnotes.xml",
                 rs::part("endnotes", note("endnote", "first") + note("endnote", "second"))));
  return rs::zip(entries);
}

// The elements of each kind, described by what each says.
std::vector<std::string> described(const Docx& docx) {
  std::vector<std::string> seen;
  for (const auto& style : docx.styles().styles) seen.push_back("style " + style.name());
  for (const auto& definition : docx.numberings().abstract_numberings) {
    for (const auto& level : definition.levels) seen.push_back("level " + level.lvl_text);
  }
  for (const auto& instance : docx.numberings().numberings) {
    seen.push_back("instance of " + std::to_string(instance.abstract_num_id));
  }
  const auto text_of = [](const auto& note) {
    const auto& run = std::get<el::run::Run>(note.children.at(0).children.at(0));
    return std::get<el::text::Text>(run.children.at(0)).text;
  };
  for (const auto& note : docx.footnotes().footnotes) seen.push_back("footnote " + text_of(note));
  for (const auto& note : docx.endnotes().endnotes) seen.push_back("endnote " + text_of(note));
  return seen;
}

}  // namespace

// Read for a writer, a package keeps every element, whatever its id; read
// for a conversion, which looks elements up by id and finds the first of
// each, it keeps that one alone, so that a part repeating one element costs
// what the element does. The body's link finds the first relationship in
// both.
TEST(PackageReader, KeepsEveryElementOrTheFirstOfEachId) {
  using ooxpack::reader::keep::Keep;
  const std::string bytes = twice_identified_package();
  const std::vector<std::string> everything = {"style first",   "style second",   "level first",
                                               "level second",  "level second",   "instance of 4",
                                               "instance of 5", "footnote first", "footnote second",
                                               "endnote first", "endnote second"};
  const std::vector<std::string> first = {"style first", "level first", "instance of 4",
                                          "footnote first", "endnote first"};
  for (const auto& [keep, expected] :
       {std::pair{Keep::Everything, everything}, std::pair{Keep::FirstOfEachId, first}}) {
    auto opened =
        ooxpack::reader::PackageReader::open(bytes, {}, ooxpack::reader::Parts::All, keep);
    ASSERT_EQ(opened.index(), 0u);
    auto& package = std::get<0>(opened);
    EXPECT_EQ(described(package.docx()), expected);
    // Only the source of every style read is kept for writing them back.
    EXPECT_EQ(package.docx().styles().source != nullptr, keep == Keep::Everything);
    std::vector<ooxpack::documents::document::DocumentChild> body;
    ASSERT_EQ(package.read_body([&body](ooxpack::documents::document::DocumentChild child) {
      body.push_back(std::move(child));
    }),
              std::nullopt);
    ASSERT_EQ(body.size(), 1u);
    const auto& paragraph = std::get<el::paragraph::Paragraph>(body[0]);
    EXPECT_EQ(std::get<el::hyperlink::Hyperlink>(paragraph.children.at(0)).target,
              "https://first.example/");
  }
}

// Opened for its pictures alone, a package leaves each picture's bytes in
// the package, the picture naming its entry, so that listing a large
// picture never holds it; read_entry gives the bytes, inflated, in order.
TEST(PackageReader, ForItsPicturesAPackageLeavesTheirBytesInPlace) {
  const std::string body =
      "<w:p>" + drawing_xml("rId1", "one") + drawing_xml("rId2", "two") + "</w:p>";
  auto entries = rs::minimal_entries(
      body, {{"rId1", "image", "media/image1.png"}, {"rId2", "image", "media/image2.jpeg"}});
  const std::string large(300000, 'j');
  entries.push_back(rs::stored("word/media/image1.png", PNG));
  entries.push_back(rs::deflated("word/media/image2.jpeg", large));
  const std::string bytes = rs::zip(entries);
  auto opened = ooxpack::reader::PackageReader::open(bytes, {}, ooxpack::reader::Parts::Pictures);
  ASSERT_EQ(opened.index(), 0u);
  auto& package = std::get<0>(opened);
  std::vector<std::pair<std::string, std::string>> pictures;
  ASSERT_EQ(package.read_body([&](ooxpack::documents::document::DocumentChild child) {
    const auto& paragraph = std::get<el::paragraph::Paragraph>(child);
    for (const auto& c : std::get<el::run::Run>(paragraph.children.at(0)).children) {
      const auto& drawing = std::get<el::drawing::Drawing>(c);
      const auto& pic = std::get<el::pic::Pic>(*drawing.drawing_data);
      EXPECT_TRUE(pic.image.empty());
      std::string read;
      std::size_t pieces = 0;
      package.read_entry(pic.part, [&](std::string_view piece) {
        read += piece;
        ++pieces;
      });
      EXPECT_EQ(pieces, (read.size() + (64 << 10) - 1) / (64 << 10)) << pic.part;
      pictures.emplace_back(pic.part + " " + pic.extension + " " + std::to_string(pic.id), read);
    }
  }),
            std::nullopt);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"word/media/image1.png png 1", std::string(PNG)}, {"word/media/image2.jpeg jpeg 2", large}};
  EXPECT_EQ(pictures, expected);

  // Opened for everything, the pictures hold their bytes and name no entry.
  const Docx docx = read_ok(bytes);
  const auto& p = std::get<el::paragraph::Paragraph>(docx.document().children.at(0));
  const auto& run = std::get<el::run::Run>(p.children.at(1));
  const auto& pic =
      std::get<el::pic::Pic>(*std::get<el::drawing::Drawing>(run.children.at(0)).drawing_data);
  EXPECT_EQ(std::string(pic.image.begin(), pic.image.end()), large);
  EXPECT_EQ(pic.part, "");
}
