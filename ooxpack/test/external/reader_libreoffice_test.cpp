// Reads packages written by LibreOffice (from a flat ODT and an HTML file made
// here): they must read without failure, with their paragraphs, runs, tables,
// lists and notes in the model. Runs an outside program, hence the CTest
// label "external".
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ooxpack/reader.hpp"

namespace {

namespace fs = std::filesystem;
namespace el = ooxpack::documents::elements;
using ooxpack::documents::Docx;

const char* FLAT_ODT = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Bold" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Italic" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1" text:bullet-char="*"/></text:list-style>
  <text:list-style style:name="Numbers"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Report heading</text:h>
  <text:p>Plain start <text:span text:style-name="Bold">bold words</text:span> and <text:span text:style-name="Italic">italic words</text:span> end.</text:p>
  <text:p>Has a footnote<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>Footnote body text</text:p></text:note-body></text:note> and an endnote<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>Endnote body text</text:p></text:note-body></text:note>.</text:p>
  <text:list text:style-name="Bullets"><text:list-item><text:p>Bullet one</text:p></text:list-item><text:list-item><text:p>Bullet two</text:p></text:list-item></text:list>
  <text:list text:style-name="Numbers"><text:list-item><text:p>Number one</text:p></text:list-item><text:list-item><text:p>Number two</text:p></text:list-item></text:list>
  <table:table table:name="T"><table:table-column table:number-columns-repeated="2"/>
   <table:table-row><table:table-cell><text:p>Cell A1</text:p></table:table-cell><table:table-cell><text:p>Cell B1</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell><text:p>Cell A2</text:p></table:table-cell><table:table-cell><text:p>Cell B2</text:p></table:table-cell></table:table-row>
  </table:table>
  <text:p>After the table.</text:p>
 </office:text></office:body>
</office:document>
)";

const char* HTML = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>t</title></head><body>
<h1>Web heading</h1><p>Some <b>strong</b> and <i>emphasised</i> text.</p>
<ul><li>Web bullet one</li><li>Web bullet two</li></ul><ol><li>Web number one</li></ol>
<table border="1"><tr><td>W A1</td><td>W B1</td></tr><tr><td>W A2</td><td>W B2</td></tr></table>
<p>Closing paragraph.</p></body></html>
)";

std::string run_text(const el::run::Run& run) {
  std::string out;
  for (const auto& c : run.children) {
    if (const auto* t = std::get_if<el::text::Text>(&c)) out += t->text;
  }
  return out;
}

std::string paragraph_text(const el::paragraph::Paragraph& p) {
  std::string out;
  for (const auto& c : p.children) {
    if (const auto* run = std::get_if<el::run::Run>(&c)) out += run_text(*run);
  }
  return out;
}

// What the tests look at, gathered from the body.
struct Content {
  std::vector<const el::paragraph::Paragraph*> paragraphs;  // of the body, in order
  std::vector<const el::table::Table*> tables;
  std::vector<const el::run::Run*> runs;
  std::vector<std::uint64_t> footnote_refs, endnote_refs;
};

Content content_of(const Docx& docx) {
  Content c;
  for (const auto& child : docx.document().children) {
    if (const auto* p = std::get_if<el::paragraph::Paragraph>(&child)) {
      c.paragraphs.push_back(p);
      for (const auto& pc : p->children) {
        const auto* run = std::get_if<el::run::Run>(&pc);
        if (run == nullptr) continue;
        c.runs.push_back(run);
        for (const auto& rc : run->children) {
          if (const auto* f = std::get_if<el::footnote_reference::FootnoteReference>(&rc)) {
            c.footnote_refs.push_back(f->id);
          }
          if (const auto* e = std::get_if<el::endnote_reference::EndnoteReference>(&rc)) {
            c.endnote_refs.push_back(e->id);
          }
        }
      }
    } else {
      c.tables.push_back(&std::get<el::table::Table>(child));
    }
  }
  return c;
}

const el::paragraph::Paragraph* find_paragraph(const Content& c, std::string_view text) {
  for (const auto* p : c.paragraphs) {
    if (paragraph_text(*p).find(text) != std::string::npos) return p;
  }
  return nullptr;
}

const el::run::Run* find_run(const Content& c, std::string_view text) {
  for (const auto* r : c.runs) {
    if (run_text(*r) == text) return r;
  }
  return nullptr;
}

std::vector<std::string> cell_texts(const el::table::Table& table) {
  std::vector<std::string> out;
  for (const auto& row : table.rows) {
    for (const auto& cell : row.cells) {
      std::string text;
      for (const auto& content : cell.children) text += paragraph_text(std::get<0>(content));
      out.push_back(text);
    }
  }
  return out;
}

// The number format of level 0 of the list instance that the paragraph uses.
std::string list_format(const Docx& docx, const el::paragraph::Paragraph& p) {
  if (!p.property.numbering_property) return "not listed";
  const auto num_id = p.property.numbering_property->num_id;
  for (const auto& n : docx.numberings().numberings) {
    if (n.num_id != num_id) continue;
    for (const auto& a : docx.numberings().abstract_numberings) {
      if (a.abstract_num_id == n.abstract_num_id && !a.levels.empty()) return a.levels[0].num_fmt;
    }
  }
  return "no definition";
}

class LibreOfficePackages : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ooxpack_reader_lo_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `source` as `name`, converts it to DOCX with LibreOffice and reads
  // the package.
  Docx convert_and_read(const std::string& name, const char* source, const std::string& filter) {
    const fs::path input = dir_ / name;
    std::ofstream(input) << source;
    const std::string command = "soffice -env:UserInstallation=file://" +
                                (dir_ / "profile").string() + " --headless --convert-to '" +
                                filter + "' --outdir '" + dir_.string() + "' '" + input.string() +
                                "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path output = dir_ / (input.stem().string() + ".docx");
    std::ostringstream bytes;
    bytes << std::ifstream(output, std::ios::binary).rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << "no package from " << command;
    auto result = ooxpack::reader::read_docx(bytes.str());
    if (result.index() != 0) {
      ADD_FAILURE() << ooxpack::reader::errors::debug_text(std::get<1>(result));
      return Docx();
    }
    return std::move(std::get<0>(result));
  }

  fs::path dir_;
};

TEST_F(LibreOfficePackages, AFlatOdtReadsWithItsContent) {
  const Docx docx = convert_and_read("notes.fodt", FLAT_ODT, "docx");
  const Content c = content_of(docx);
  for (const char* text :
       {"Report heading", "Plain start bold words and italic words end.", "Bullet one",
        "Bullet two", "Number one", "Number two", "After the table."}) {
    EXPECT_NE(find_paragraph(c, text), nullptr) << text;
  }
  const auto* bold = find_run(c, "bold words");
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->run_property.bold, true);
  const auto* italic = find_run(c, "italic words");
  ASSERT_NE(italic, nullptr);
  EXPECT_EQ(italic->run_property.italic, true);

  ASSERT_EQ(c.tables.size(), 1u);
  EXPECT_EQ(cell_texts(*c.tables[0]),
            (std::vector<std::string>{"Cell A1", "Cell B1", "Cell A2", "Cell B2"}));

  EXPECT_EQ(list_format(docx, *find_paragraph(c, "Bullet one")), "bullet");
  EXPECT_EQ(list_format(docx, *find_paragraph(c, "Number two")), "decimal");

  // One footnote and one endnote, without separators, each referenced from
  // the body and holding its text.
  ASSERT_EQ(docx.footnotes().footnotes.size(), 1u);
  ASSERT_EQ(docx.endnotes().endnotes.size(), 1u);
  EXPECT_EQ(c.footnote_refs, std::vector<std::uint64_t>{docx.footnotes().footnotes[0].id});
  EXPECT_EQ(c.endnote_refs, std::vector<std::uint64_t>{docx.endnotes().endnotes[0].id});
  EXPECT_NE(paragraph_text(docx.footnotes().footnotes[0].children.at(0)).find("Footnote body text"),
            std::string::npos);
  EXPECT_NE(paragraph_text(docx.endnotes().endnotes[0].children.at(0)).find("Endnote body text"),
            std::string::npos);
}

TEST_F(LibreOfficePackages, AnHtmlPageReadsWithItsContent) {
  const Docx docx = convert_and_read("page.html", HTML, "docx:MS Word 2007 XML");
  const Content c = content_of(docx);
  for (const char* text : {"Web heading", "Some strong and emphasised text.", "Web bullet one",
                           "Web number one", "Closing paragraph."}) {
    EXPECT_NE(find_paragraph(c, text), nullptr) << text;
  }
  const auto* strong = find_run(c, "strong");
  ASSERT_NE(strong, nullptr);
  EXPECT_EQ(strong->run_property.bold, true);
  ASSERT_EQ(c.tables.size(), 1u);
  EXPECT_EQ(cell_texts(*c.tables[0]), (std::vector<std::string>{"W A1", "W B1", "W A2", "W B2"}));
  EXPECT_EQ(list_format(docx, *find_paragraph(c, "Web bullet one")), "bullet");
  EXPECT_EQ(list_format(docx, *find_paragraph(c, "Web number one")), "decimal");
}

}  // namespace
