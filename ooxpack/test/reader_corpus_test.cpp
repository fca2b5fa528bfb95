// Reads the Word-authored packages of the shared corpus: every one must read
// without failure, with its paragraphs, runs, tables, lists and notes in the
// model. The counts are checked against the package's own XML.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ooxpack/reader.hpp"

namespace {

namespace fs = std::filesystem;
namespace el = ooxpack::documents::elements;

std::optional<fs::path> corpus_folder() {
  const fs::path repo = fs::path(OOXPACK_TEST_DATA) / ".." / "..";
  for (const fs::path& candidate : {repo / ".." / "shared" / "corpus" / "docx",
                                    repo / ".." / ".." / "shared" / "corpus" / "docx"}) {
    if (fs::is_directory(candidate)) return fs::canonical(candidate);
  }
  return std::nullopt;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::size_t count_of(std::string_view text, std::string_view needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// Paragraphs (a w:p start tag) and tables of a part's XML.
std::size_t xml_paragraphs(std::string_view xml) {
  return count_of(xml, "<w:p>") + count_of(xml, "<w:p ") + count_of(xml, "<w:p/>");
}

struct Counts {
  std::size_t paragraphs = 0, runs = 0, tables = 0, listed = 0, texts = 0;
};

void count_run(const el::run::Run& run, Counts& c) {
  ++c.runs;
  for (const auto& rc : run.children) c.texts += std::holds_alternative<el::text::Text>(rc);
}

void count_paragraph(const el::paragraph::Paragraph& p, Counts& c) {
  ++c.paragraphs;
  if (p.property.numbering_property) ++c.listed;
  for (const auto& child : p.children) {
    if (const auto* run = std::get_if<el::run::Run>(&child)) count_run(*run, c);
    if (const auto* link = std::get_if<el::hyperlink::Hyperlink>(&child)) {
      for (const auto& piece : link->children) {
        if (const auto* run = std::get_if<el::run::Run>(&piece)) count_run(*run, c);
      }
    }
    if (const auto* change = std::get_if<el::insert::Insert>(&child)) count_run(change->run, c);
    if (const auto* change = std::get_if<el::delete_::Delete>(&child)) count_run(change->run, c);
  }
}

// Tables at the top of the body: nested ones are folded into their cell.
std::size_t top_level_tables(std::string_view xml) {
  std::size_t depth = 0, tables = 0;
  for (std::size_t at = xml.find("tbl>"); at != std::string_view::npos;
       at = xml.find("tbl>", at + 1)) {
    if (at >= 3 && xml.substr(at - 3, 3) == "<w:") {
      if (depth++ == 0) ++tables;
    } else if (at >= 4 && xml.substr(at - 4, 4) == "</w:") {
      --depth;
    }
  }
  return tables;
}

// The paragraphs of a table, those of the tables nested in it included.
void count_table(const el::table::Table& table, Counts& c) {
  for (const auto& row : table.rows) {
    for (const auto& cell : row.cells) {
      for (const auto& content : cell.children) {
        if (const auto* p = std::get_if<el::paragraph::Paragraph>(&content)) {
          count_paragraph(*p, c);
        } else {
          count_table(*std::get<el::table_cell::NestedTable>(content), c);
        }
      }
    }
  }
}

Counts count_body(const ooxpack::documents::document::Document& document) {
  Counts c;
  for (const auto& child : document.children) {
    if (const auto* p = std::get_if<el::paragraph::Paragraph>(&child)) {
      count_paragraph(*p, c);
      continue;
    }
    ++c.tables;
    count_table(std::get<el::table::Table>(child), c);
  }
  return c;
}

TEST(ReaderCorpus, EveryWordPackageReadsWithItsContent) {
  const auto folder = corpus_folder();
  if (!folder) GTEST_SKIP() << "the shared corpus folder is absent";
  std::size_t packages = 0, lists = 0, tables = 0;
  for (const auto& entry : fs::directory_iterator(*folder)) {
    if (entry.path().extension() != ".docx") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++packages;
    const std::string bytes = file_bytes(entry.path());
    auto result = ooxpack::reader::read_docx(bytes);
    ASSERT_TRUE(std::holds_alternative<ooxpack::documents::Docx>(result))
        << ooxpack::reader::errors::debug_text(std::get<1>(result));
    const auto& docx = std::get<0>(result);

    ooxpack::reader::read_zip::Archive archive(bytes, {});
    const std::string xml = archive.read("word/document.xml");
    const Counts c = count_body(docx.document());
    // Every top-level paragraph and table of the body is in the model; nested
    // ones (text boxes, tables in cells) may be folded into their container.
    EXPECT_EQ(c.tables, top_level_tables(xml));
    EXPECT_GE(xml_paragraphs(xml), c.paragraphs);
    EXPECT_GE(c.paragraphs * 10, xml_paragraphs(xml) * 9);
    // Runs of nested tables and text boxes are folded too.
    EXPECT_GE(count_of(xml, "<w:r>") + count_of(xml, "<w:r "), c.runs);
    EXPECT_GE(c.runs * 10, (count_of(xml, "<w:r>") + count_of(xml, "<w:r ")) * 9);
    EXPECT_EQ(c.listed > 0, xml.find("<w:numPr>") != std::string::npos);
    if (xml.find("<w:t>") != std::string::npos || xml.find("<w:t ") != std::string::npos) {
      EXPECT_GT(c.texts, 0u);
    }
    if (archive.contains("word/footnotes.xml")) {
      const std::string notes = archive.read("word/footnotes.xml");
      const std::size_t separators = count_of(notes, "w:type=\"separator\"") +
                                     count_of(notes, "w:type=\"continuationSeparator\"");
      EXPECT_EQ(docx.footnotes().footnotes.size(), count_of(notes, "<w:footnote ") - separators);
    }
    if (archive.contains("word/numbering.xml")) {
      const std::string numbering = archive.read("word/numbering.xml");
      EXPECT_EQ(docx.numberings().abstract_numberings.size(),
                count_of(numbering, "<w:abstractNum ") + count_of(numbering, "<w:abstractNum>"));
      EXPECT_EQ(docx.numberings().numberings.size(), count_of(numbering, "<w:num "));
      lists += docx.numberings().abstract_numberings.size();
    }
    if (archive.contains("word/styles.xml")) {
      EXPECT_EQ(docx.styles().styles.size(),
                count_of(archive.read("word/styles.xml"), "<w:style "));
    }
    tables += c.tables;
  }
  EXPECT_EQ(packages, 44u);
  // The corpus holds list definitions and tables (its packages have no real
  // notes; the LibreOffice tests cover those).
  EXPECT_GT(lists, 0u);
  EXPECT_GT(tables, 0u);
}

}  // namespace
