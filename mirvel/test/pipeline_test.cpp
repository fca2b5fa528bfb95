// The roads of the pipeline: "write" of Markdown text parsed, counted and
// written in one pass, with the statistics of the whole document recorded;
// the failures of a DOCX read.

#include "mirvel/pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "mirvel/analysis.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/pipeline/package.hpp"
#include "mirvel/telemetry.hpp"
#include "reader_support.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"
#include "work_count.hpp"

namespace mirvel::pipeline {
namespace {

// Lists, tables and quotes reach the writer an item, a row or a block at a
// time, citations and notes in them too.
constexpr std::string_view MARKDOWN =
    "# Title\n\nSee [@doe99] and $x$.\n\n- a [@roe01]\n- b\n  1. c^[in an item]\n\n"
    "```mermaid\ngraph TD\n```\n\n"
    "| a | [@doe99] |\n|---|---|\n| \xD7\x90 | $y$ |\n\nA note.^[With ![p](p.png).]\n\n"
    "> Quoted [@roe01].\n>\n> - $z$^[in a quote]\n";

// The analysis properties that recording the parsed document whole leaves.
telemetry::json::Object counts_of_whole_document(std::string_view markdown) {
  const telemetry::JobAnalysis job;
  analysis::record_pandoc(parse_markdown(markdown, {}));
  return telemetry::take_analysis();
}

// An item, a list of that item, an item of that list, a list below it, a
// quote's list and item and the quotes of an item, of a quote's item and of
// a quote, each longer than the parser's chunk of lines, which reach the
// writer a block or an item at a time, citations and notes in them.
std::string long_item() {
  std::string text = "# Title\n\n- An item [@doe99]\n";
  const auto repeat = [&text](std::size_t to, const std::string& unit) {
    while (text.size() < to) text += unit;
  };
  repeat(std::size_t{1} << 18, "\n  A paragraph [@roe01] $x$.^[A note.]\n");
  text += "\n";
  repeat(std::size_t{3} << 17, "  - An item of it [@doe99] $z$.^[A note.]\n");
  text += "  - An inner item\n";
  repeat(std::size_t{7} << 16, "\n    A paragraph of it [@roe01] $x$.^[A note.]\n");
  text += "\n    - Three deep\n";
  repeat(std::size_t{1} << 19, "      - An item [@doe99] $z$.^[A note.]\n");
  text += "\n> A quote\n>\n";
  repeat(std::size_t{9} << 16, "> - An item [@roe01] $y$.^[A note.]\n");
  text += "> - A quoted item\n";
  repeat(std::size_t{5} << 17, ">\n>   A paragraph of it [@doe99] $x$.^[A note.]\n");
  text += ">\n>   > A quote of it\n";
  repeat(std::size_t{11} << 16, ">   >\n>   > A quoted paragraph [@roe01] $y$.^[A note.]\n");
  text += "\n> A quote\n>\n> > holding a quote\n";
  repeat(std::size_t{13} << 16, "> >\n> > A quoted paragraph [@roe01] $y$.^[A note.]\n");
  text += "\n- An item\n\n  > holding a quote\n";
  repeat(std::size_t{3} << 18, "  >\n  > A quoted paragraph [@doe99] $x$.^[A note.]\n");
  return text;
}

TEST(WriteMarkdown, RecordsTheStatisticsOfTheWholeDocument) {
  for (const std::string& markdown : {std::string(MARKDOWN), long_item()}) {
    const telemetry::json::Object expected = counts_of_whole_document(markdown);
    ASSERT_FALSE(expected.empty());
    const telemetry::JobAnalysis job;
    const Package package = write_markdown(markdown, {}, {.convert_math = false});
    EXPECT_NE(package.parts().docx.document_spool->read().find("Title"), std::string::npos);
    telemetry::json::Object recorded = telemetry::take_analysis();
    // The writer adds its own counters (the missing picture) to the document's.
    for (const auto& [key, value] : expected) {
      const telemetry::json::Value* found = recorded.find(key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(*found, value) << key;
    }
  }
  const telemetry::json::Object expected = counts_of_whole_document(MARKDOWN);
  std::optional<telemetry::JobAnalysis> job;

  // A template that cannot be read fails before any block is written.
  job.emplace();
  EXPECT_THROW(
      write_markdown(MARKDOWN, {},
                     {.template_path = "/nonexistent/template.docx", .convert_math = false}),
      velmora::Failure);
  EXPECT_EQ(telemetry::take_analysis(), expected);
}

// A Markdown file's bytes: an archive and null bytes are refused only where
// the caller asks ("write"), after the encoding is recorded; other bytes are
// decoded, and the text's replacement characters and task items recorded.
TEST(MarkdownInput, RefusesWhatIsNoTextOnlyWhenAskedAndMeasuresTheText) {
  struct Case {
    std::string name;
    std::string bytes;
    BinaryInput binary;
    std::string failure;  // empty: none
    std::string text;
    std::string encoding;
    std::uint64_t replacements;
    std::uint64_t tasks;
  };
  const std::string archive("PK\x03\x04\n- [ ] a\n", 13);
  const std::string nul("a\0b", 3);
  const std::vector<Case> cases = {
      {"an archive refused", archive, BinaryInput::Refused,
       "in.md is not a valid Markdown file (looks like a ZIP/DOCX archive)", "", "utf-8", 0, 0},
      {"null bytes refused", nul, BinaryInput::Refused,
       "in.md is not a valid Markdown file (contains null bytes)", "", "utf-16-no-bom", 0, 0},
      {"an archive accepted", archive, BinaryInput::Accepted, "", archive, "utf-8", 0, 1},
      {"null bytes accepted", nul, BinaryInput::Accepted, "", nul, "utf-16-no-bom", 0, 0},
      {"Latin-1 decoded", "- [x] caf\xE9 \xE0\n", BinaryInput::Refused, "",
       "- [x] caf\xEF\xBF\xBD \xEF\xBF\xBD\n", "non-utf8-legacy", 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const telemetry::JobAnalysis job;
    std::string text;
    std::string failure;
    try {
      text = markdown_input(c.bytes, "in.md", c.binary);
    } catch (const velmora::Failure& refused) {
      failure = refused.what();
    }
    EXPECT_EQ(failure, c.failure);
    const telemetry::json::Object recorded = telemetry::take_analysis();
    telemetry::json::Object expected;
    expected.set("encoding", telemetry::json::Value(c.encoding));
    if (c.failure.empty()) {
      EXPECT_EQ(text, c.text);
      expected.set("replacement_char_count", telemetry::json::Value(c.replacements));
      expected.set("b_task_list", telemetry::json::Value(c.tasks));
    }
    EXPECT_EQ(recorded, expected);
  }
}

}  // namespace
}  // namespace mirvel::pipeline

namespace mirvel::pipeline {
namespace {

// How a DOCX read fails: a fault of the package, met when it is opened or in
// its body, is one Failure of the category "invalid-docx-format" with the
// boundary's message; a failure of the conversion (a picture that cannot be
// written) goes through as it is, unless the package has a fault too.
TEST(DocxSourceFailures, PackageFaultsAreOneFailureAndConversionFailuresGoThrough) {
  const test::TempDir dir;
  { std::ofstream(dir.path() / "file") << "a file where the media folder would be"; }
  const std::string blocked_media = (dir.path() / "file" / "media").string();
  const std::string text = "<w:p><w:r><w:t>before</w:t></w:r></w:p>";
  const std::string picture =
      "<w:p><w:r><w:drawing><wp:inline><a:blip r:embed='rIdP'/></wp:inline></w:drawing></w:r>"
      "</w:p>";
  // A picture whose part does not match its checksum.
  const std::string damaged =
      "<w:p><w:r><w:drawing><wp:inline><a:blip r:embed='rIdD'/></wp:inline></w:drawing></w:r>"
      "</w:p>";
  const auto package = [&](const std::string& body) {
    auto entries = reader_support::minimal_entries(
        body, {{"rIdP", "image", "media/image1.png"}, {"rIdD", "image", "media/damaged.png"}});
    entries.push_back(reader_support::stored("word/media/image1.png", "png"));
    entries.push_back(reader_support::Entry{"word/media/damaged.png", "png", false, 3, 0});
    return reader_support::zip(entries);
  };
  struct Case {
    std::string name;
    std::string bytes;
    std::string media_dir;
    bool package_failure;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"not a package", "not a zip", "", true, "Failed to parse DOCX: ZipError(Not a zip archive)"},
      {"broken body", package(text + "<w:p><w:r></w:p>"), "", true,
       "Failed to parse DOCX: XMLReadError (word/document.xml, line 1, column 859: mismatched "
       "tag)"},
      {"damaged picture part", package(text + damaged), "", true,
       "Failed to parse DOCX: ZipError(CRC error: word/media/damaged.png)"},
      {"picture that cannot be written", package(text + picture), blocked_media, false, ""},
      {"both, the package's fault first", package(picture + damaged), blocked_media, true,
       "Failed to parse DOCX: ZipError(CRC error: word/media/damaged.png)"},
  };
  for (const Case& c : cases) {
    try {
      read_document(DocxSource::open(c.bytes), {.media_dir = c.media_dir, .media_url = "media"});
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.category() == classifier::INVALID_DOCX_FORMAT, c.package_failure)
          << c.name << ": " << failure.what();
      if (c.package_failure) {
        EXPECT_EQ(std::string(failure.what()), c.message) << c.name;
      }
    } catch (const std::exception& failure) {
      EXPECT_FALSE(c.package_failure) << c.name << ": " << failure.what();
      EXPECT_NE(std::string(failure.what()), "") << c.name;
    }
  }
}

// Running out of memory while a package is opened or its body read is no
// fault of the package: whichever allocation fails, the failure goes through
// as it is, never as a package the reader refuses.
TEST(DocxSourceFailures, AnAllocationFailureIsNoBadPackage) {
  if (!work_count::FailingAllocation::available()) {
    GTEST_SKIP() << "allocations are counted by the sanitizer's hook, which cannot fail one";
  }
  const std::string bytes = reader_support::zip(reader_support::minimal_entries(
      "<w:p><w:r><w:t>a paragraph</w:t></w:r></w:p><w:p><w:r><w:t>another</w:t></w:r></w:p>"));
  const auto read = [&] { read_document(DocxSource::open(bytes), {}); };
  const std::uint64_t before = work_count::allocations().count;
  read();
  const std::uint64_t allocations = work_count::allocations().count - before;
  std::uint64_t failed = 0;
  for (std::uint64_t later = 0; later < allocations; ++later) {
    try {
      const work_count::FailingAllocation failing(later);
      read();
    } catch (const std::bad_alloc&) {
      ++failed;
    } catch (const std::exception& failure) {
      ADD_FAILURE() << "allocation " << later << ": " << failure.what();
    }
  }
  EXPECT_GT(failed, allocations / 2);
}

}  // namespace
}  // namespace mirvel::pipeline

namespace mirvel::pipeline {
namespace {

// The Markdown of the document read back from the package that "write"
// makes of the source, as "read-format" writes it.
std::string written_and_read(const std::string& markdown) {
  const test::TempDir dir;
  const std::string path = (dir.path() / "out.docx").string();
  EXPECT_FALSE(store(write_markdown(markdown, {}, {.convert_math = false}), path));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const ReadOptions options{
      .media_dir = (dir.path() / "media").string(), .media_url = "media", .join_words = true};
  return format_document(read_document(DocxSource::open(bytes), options), {});
}

// Structure through DOCX and back: the document read from the package that
// "write" makes has the structure of the source, as "reformat" writes it.
// Each row once came back changed: a heading that opens a list item left the
// list with the blocks under it; no-break spaces were dropped; emphasis
// around inline code was lost; a paragraph after a nested list joined the
// inner item; a quote that is an item's only content disappeared; a code
// block lost its leading blank line; a code block, a quote or a heading in
// a note came back as a paragraph.
TEST(WriteAndRead, TheStructureOfTheSourceComesBack) {
  struct Case {
    std::string name;
    std::string markdown;
  };
  const std::vector<Case> cases = {
      {"a heading that opens an item", "- ### Arrays\n\n  Text under it.\n\n  - inner\n- next\n"},
      {"a heading that opens a numbered item", "1. # One\n\n   text\n2. ## Two\n"},
      {"no-break spaces after a line break", "a<br>&nbsp;&nbsp;&nbsp;`code` b\n"},
      {"emphasis around inline code", "*getter methods for `render`*\n"},
      {"strong emphasis around inline code", "**`a` and `b`**\n"},
      {"a paragraph after a nested list", "- outer\n\n  - inner\n\n  After the nested list.\n"},
      {"a paragraph after a list nested twice",
       "1. one\n\n   - two\n\n     - three\n\n   After three.\n\n   After the nested lists.\n"},
      {"a quote that is an item's only content", "- > quoted\n- next\n"},
      {"a code block's leading blank line", "```\n\nafter a blank line\n```\n"},
      {"a code block's leading blank lines in an item", "- item\n\n  ```\n\n\n  x\n  ```\n"},
      {"a code block in a note",
       "Text.[^1]\n\n[^1]: The note.\n\n    ```py\n    code()\n    ```\n\n    After it.\n"},
      {"a quote and a heading in a note",
       "Text.[^1]\n\n[^1]: The note.\n\n    > quoted\n\n    ### Heading\n\n    Words.\n"},
      {"a note opening with a quote", "Text.[^1]\n\n[^1]: > quoted\n\n    after\n"},
      {"a note opening with a code block", "Text.[^1]\n\n[^1]: ```\n    code\n    ```\n"},
      {"a note of ordinary paragraphs", "Text.[^1]\n\n[^1]: One.\n\n    Two.\n\n    Three.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(written_and_read(c.markdown), reformat(c.markdown, {}, {}));
  }
}

}  // namespace
}  // namespace mirvel::pipeline

namespace mirvel::pipeline {
namespace {

// How many inlines of the kind the list holds, at any depth.
template <typename Kind>
std::size_t count_of(const velmora::Inlines& inlines) {
  std::size_t count = 0;
  for (const velmora::Inline& inline_ : inlines) {
    if (std::holds_alternative<Kind>(inline_)) ++count;
    if (const auto* strong = std::get_if<velmora::Strong>(&inline_)) {
      count += count_of<Kind>(strong->content);
    } else if (const auto* emph = std::get_if<velmora::Emph>(&inline_)) {
      count += count_of<Kind>(emph->content);
    }
  }
  return count;
}

// The package reader cuts a long run of one format into runs of it, so that
// its paragraph comes in pieces: the runs still read back as one span, in
// the document ("read") and in its Markdown, whether the paragraph is read
// in pieces (a long one) or whole (a short one, a table cell).
TEST(ReadDocument, ARunCutIntoPiecesIsOneSpan) {
  const auto runs = [](const std::string& format, std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i) {
      body += "<w:r><w:rPr>" + format + "</w:rPr><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/></w:r>";
    }
    return body;
  };
  struct Case {
    std::string name;
    std::string body;
    std::string markdown_start;
  };
  const std::vector<Case> cases = {
      {"a long bold paragraph", "<w:p>" + runs("<w:b/>", 20000) + "</w:p>", "**a  \nb a"},
      {"a long bold italic paragraph", "<w:p>" + runs("<w:b/><w:i/>", 20000) + "</w:p>",
       "**_a  \nb a"},
      {"a short bold paragraph", "<w:p>" + runs("<w:b/>", 40) + "</w:p>", "**a  \nb a"},
      {"a bold paragraph in a table cell",
       "<w:tbl><w:tr><w:tc><w:p>" + runs("<w:b/>", 40) + "</w:p></w:tc></w:tr></w:tbl>", "|"},
      {"bold text after a long plain run", "<w:p>" + runs("", 40) + runs("<w:b/>", 40) + "</w:p>",
       "a  \nb a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = reader_support::zip(reader_support::minimal_entries(c.body));
    const test::TempDir dir;
    ReadOptions options{(dir.path() / "media").string(), "media", true};
    const velmora::Pandoc document = read_document(DocxSource::open(bytes), options);
    ASSERT_EQ(document.blocks.size(), 1u);
    const velmora::Inlines* inlines = nullptr;
    if (const auto* para = std::get_if<velmora::Para>(&document.blocks.front())) {
      inlines = &para->content;
    } else {
      const auto& table = std::get<velmora::Table>(document.blocks.front());
      const auto& cell = table.header->front();
      ASSERT_EQ(cell.size(), 1u);
      if (const auto* plain = std::get_if<velmora::Plain>(&cell.front())) {
        inlines = &plain->content;
      } else {
        inlines = &std::get<velmora::Para>(cell.front()).content;
      }
    }
    EXPECT_EQ(count_of<velmora::Strong>(*inlines), 1u);
    options.join_words = true;
    const std::string markdown =
        format_document(read_document(DocxSource::open(bytes), options), {});
    EXPECT_TRUE(markdown.starts_with(c.markdown_start)) << markdown.substr(0, 40);
    std::size_t marks = 0;
    for (std::size_t at = markdown.find("**"); at != std::string::npos;
         at = markdown.find("**", at + 2)) {
      ++marks;
    }
    EXPECT_EQ(marks, 2u) << markdown.substr(0, 80);
  }
}

}  // namespace
}  // namespace mirvel::pipeline

namespace mirvel::pipeline {
namespace {

// A paragraph of `bytes` or more made of `unit` repeated, a numbered word
// (or only its number) between.
std::string long_paragraph(std::string_view unit, std::size_t bytes, bool words = true) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += unit;
    text += (words ? " word" : " ") + std::to_string(i) + (words ? " more" : "");
  }
  return text;
}

// Where two long texts first differ, with a little of each from there;
// empty when they are equal (a test's own diff of such texts is too large).
std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
      a.begin());
  return "at byte " + std::to_string(at) + ": \"" + a.substr(at, 80) + "\" against \"" +
         b.substr(at, 80) + "\"";
}

// "write" converts and writes a long paragraph a piece at a time: the parts
// it makes are those of the same document written block by block whole,
// for paragraphs whose direction is told late or by right-to-left text, and
// whose pieces hold notes, links, formulas, code and emphasis.
TEST(WriteMarkdown, WritesALongParagraphInPiecesAsItWritesItWhole) {
  const std::size_t LONG = 300'000;  // past the length of a paragraph parsed whole
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"left to right with notes, links, formulas, code and emphasis",
       long_paragraph("see *this* and **that**, [a link](http://x.y) `code` $x^2$ note[^n] "
                      "~~gone~~",
                      LONG)},
      // An inline note's end is found among the pieces' inlines: the
      // paragraph is parsed whole.
      {"inline notes", long_paragraph("an ^[inline note] here", LONG)},
      {"right to left from its first word", long_paragraph("\u05e9\u05dc\u05d5\u05dd *and*", LONG)},
      {"direction told only after the first pieces",
       long_paragraph("1 2 3 *4*", 100'000, false) + " " +
           long_paragraph("\u05e9\u05dc\u05d5\u05dd", LONG)},
      {"no strong character at all", long_paragraph("1 2 *3*", LONG, false)},
      // A paragraph whose text holds no right-to-left character is known to
      // be left to right from its start; one written as a character
      // reference, or the right-to-left mark, counts.
      {"no right-to-left character, formulas first",
       long_paragraph("$$x^2$$ 1", 100'000, false) + " " + long_paragraph("words", LONG)},
      {"right to left by a character reference after the first pieces",
       long_paragraph("$$x^2$$ 1", 100'000, false) + " &#x5D0; " + long_paragraph("x", LONG)},
      {"right to left by a named reference to the mark",
       long_paragraph("1 2", 100'000, false) + " &rlm; " + long_paragraph("x", LONG)},
  };
  for (const auto& [name, paragraph] : cases) {
    const std::string markdown = "Before.\n\n" + paragraph + "\n\n[^n]: The *note*.\n\nAfter.\n";
    const Package pieces = write_markdown(markdown, {}, {.convert_math = true});
    const Package whole = write_document(parse_markdown(markdown, {}), {.convert_math = true});
    const auto& a = pieces.parts().docx;
    const auto& b = whole.parts().docx;
    ASSERT_TRUE(a.document_spool && b.document_spool) << name;
    const std::string document = a.document_spool->read();
    EXPECT_GT(document.size(), LONG) << name;
    EXPECT_EQ(first_difference(document, b.document_spool->read()), "") << name;
    // The notes part is spooled where a note was written.
    auto notes = [](const ooxpack::documents::xml_docx::XMLDocx& docx) {
      return docx.footnotes_spool ? docx.footnotes_spool->read() : docx.footnotes;
    };
    EXPECT_EQ(first_difference(notes(a), notes(b)), "") << name;
    EXPECT_EQ(first_difference(a.document_rels, b.document_rels), "") << name;
  }
}

// Documents of a long note, of paragraphs, lists, tasks, a table, code, a
// quote, a heading and links, referred to from a short paragraph after a
// link and before other notes, again later, from the last piece of a long
// paragraph whose pieces before end in notes, after a note held for its
// picture, and from a list item, where it is converted whole; and the size
// of the note's definition.
std::pair<std::vector<std::pair<const char*, std::string>>, std::size_t> long_note_documents() {
  std::string note = "[^long]: The first paragraph, [a link](http://n.example/).\n\n";
  for (int i = 0; note.size() < 200'000; ++i) {
    note += "    Paragraph " + std::to_string(i) + " with *emphasis* and $x_" + std::to_string(i) +
            "$.\n\n    - item\n    - [x] task\n\n    | a | b |\n    |---|---|\n    | 1 | 2 |\n\n"
            "    ```\n    code\n    ```\n\n    > quoted [link](http://q.example/)\n\n"
            "    ## Heading " +
            std::to_string(i) + "\n\n";
  }
  const std::string short_note = "[^s]: A short note, [a link](http://s.example/).\n\n";
  const std::string picture_note = "[^p]: A note with ![a picture](missing.png).\n\n";
  return {{{"from a short paragraph",
            "Before [a link](http://b.example/) the note[^long], then[^s].\n\nAgain[^long].\n\n" +
                note + short_note},
           {"from the last piece of a long paragraph",
            long_paragraph("words[^s]", 300'000) + " " + long_paragraph("plain", 30'000) +
                " the note[^long].\n\n" + note + short_note},
           {"after a note held for its picture",
            "A picture[^p].\n\nThe note[^long].\n\n" + picture_note + note},
           {"from a list item", "- the note[^long]\n\n" + note}},
          note.size()};
}

// "write" writes a long note ahead of the paragraph that refers to it first,
// a block at a time: the parts are those of the document written whole.
TEST(WriteMarkdown, WritesALongNoteAheadOfItsParagraphAsItWritesItWhole) {
  const auto [cases, note_size] = long_note_documents();
  for (const auto& [name, markdown] : cases) {
    const Package pieces = write_markdown(markdown, {}, {.convert_math = true});
    const Package whole = write_document(parse_markdown(markdown, {}), {.convert_math = true});
    const auto& a = pieces.parts().docx;
    const auto& b = whole.parts().docx;
    const auto spooled = [](const std::optional<ooxpack::spool::Spool>& spool,
                            const std::string& part) { return spool ? spool->read() : part; };
    EXPECT_EQ(first_difference(spooled(a.document_spool, a.document),
                               spooled(b.document_spool, b.document)),
              "")
        << name;
    const std::string notes = spooled(a.footnotes_spool, a.footnotes);
    EXPECT_GT(notes.size(), note_size) << name;
    EXPECT_EQ(first_difference(notes, spooled(b.footnotes_spool, b.footnotes)), "") << name;
    EXPECT_EQ(a.footnote_rels, b.footnote_rels) << name;
    EXPECT_EQ(first_difference(spooled(a.numberings_spool, a.numberings),
                               spooled(b.numberings_spool, b.numberings)),
              "")
        << name;
  }
}

// "reformat" formats a long note ahead of the paragraph that refers to it
// first, a block at a time, its lines kept until that paragraph ends: the
// text is that of the document formatted whole.
TEST(Reformat, FormatsALongNoteAheadOfItsParagraphAsItFormatsItWhole) {
  const auto [cases, note_size] = long_note_documents();
  for (const auto& [name, markdown] : cases) {
    const std::string text = reformat(markdown, {}, {});
    EXPECT_GT(text.size(), note_size) << name;
    EXPECT_EQ(first_difference(text, format_document(parse_markdown(markdown, {}), {})), "")
        << name;
  }
}

// Seeded documents of long and short notes referred to from anywhere (the
// start, middle and end of paragraphs, after inline notes and other notes,
// in list items, quotes, headings and tables, twice), their definitions
// holding lists, code, quotes, links, and now and then a picture, a
// citation or a reference to another note: "write" and "reformat" give the
// parts and the text of the document converted whole, whichever notes go
// ahead of their paragraphs.
TEST(WriteMarkdown, LongNotesReferredToFromAnywhereConvertAsTheWholeDocument) {
  std::mt19937 random(1218);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  const std::vector<std::string> labels = {"a", "b", "c", "d"};
  const std::vector<std::string> extras = {"", "", "", " ![p](p.png)", " see @doe", " and [^a]"};
  const std::vector<std::string> blocks = {
      "    A paragraph with *emphasis* and [a link](http://x.example/).\n\n",
      "    - item\n    - [ ] task\n\n", "    > quoted\n\n", "    ```\n    code\n    ```\n\n",
      "    1. one\n    2. two\n\n"};
  const auto reference = [&] { return "[^" + pick(labels) + "]"; };
  const std::vector<std::function<std::string()>> places = {
      [&] { return "Start" + reference() + " of a paragraph.\n\n"; },
      [&] { return "A paragraph ^[inline] then" + reference() + ".\n\n"; },
      [&] { return "Two" + reference() + " notes" + reference() + ".\n\n"; },
      [&] { return "- an item" + reference() + "\n\n"; },
      [&] { return "> a quote" + reference() + "\n\n"; },
      [&] { return "# A heading" + reference() + "\n\n"; },
      [&] { return "| a" + reference() + " |\n|---|\n\n"; },
  };
  for (int document = 0; document < 12; ++document) {
    std::string markdown;
    for (int i = 0; i < 12; ++i) markdown += places[random() % places.size()]();
    for (const std::string& label : labels) {
      std::string definition = "[^" + label + "]: The note " + label + "." + pick(extras) + "\n\n";
      // Every other note long enough to go a block at a time.
      const std::size_t size = random() % 2 == 0 ? 100 : 70'000;
      while (definition.size() < size) definition += pick(blocks);
      markdown += definition;
    }
    const Package pieces = write_markdown(markdown, {}, {.convert_math = true});
    const Package whole = write_document(parse_markdown(markdown, {}), {.convert_math = true});
    const auto& a = pieces.parts().docx;
    const auto& b = whole.parts().docx;
    const auto spooled = [](const std::optional<ooxpack::spool::Spool>& spool,
                            const std::string& part) { return spool ? spool->read() : part; };
    EXPECT_EQ(first_difference(spooled(a.document_spool, a.document),
                               spooled(b.document_spool, b.document)),
              "")
        << document;
    EXPECT_EQ(first_difference(spooled(a.footnotes_spool, a.footnotes),
                               spooled(b.footnotes_spool, b.footnotes)),
              "")
        << document;
    EXPECT_EQ(a.footnote_rels, b.footnote_rels) << document;
    EXPECT_EQ(first_difference(spooled(a.numberings_spool, a.numberings),
                               spooled(b.numberings_spool, b.numberings)),
              "")
        << document;
    EXPECT_EQ(first_difference(reformat(markdown, {}, {}),
                               format_document(parse_markdown(markdown, {}), {})),
              "")
        << document;
  }
}

// "read" hands the JSON text on in pieces of about a megabyte, also inside
// one block: a table whose cell holds many paragraphs, or a cell's long
// paragraph, is never held whole in text beside its blocks. The pieces make
// the text of the document read whole.
TEST(ReadJson, ALargeBlockIsHandedOnInPiecesThatMakeTheWholeText) {
  const std::size_t MANY = 60'000;  // past two megabytes of JSON
  std::string paragraphs;
  std::string runs;
  for (std::size_t i = 0; i < MANY; ++i) {
    paragraphs += "<w:p><w:r><w:t>x" + std::to_string(i % 10) + "</w:t></w:r></w:p>";
    runs += "<w:r><w:t xml:space=\"preserve\">a few words </w:t></w:r>";
  }
  const auto in_cell = [](const std::string& content) {
    return "<w:tbl><w:tr><w:tc>" + content + "</w:tc></w:tr></w:tbl>";
  };
  struct Case {
    const char* name;
    std::string body;
    std::size_t paragraphs;  // in the table's cell
  };
  const std::vector<Case> cases = {
      {"a cell of many paragraphs", in_cell(paragraphs), MANY},
      {"a long paragraph in a cell", in_cell("<w:p>" + runs + "</w:p>"), 1},
      {"a small body", "<w:p><w:r><w:t>Small.</w:t></w:r></w:p>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = reader_support::zip(reader_support::minimal_entries(c.body));
    const test::TempDir dir;
    const ReadOptions options{(dir.path() / "media").string(), "media"};
    std::vector<std::string> pieces;
    read_json(DocxSource::open(bytes), options,
              [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    const velmora::Pandoc document = read_document(DocxSource::open(bytes), options);
    std::string joined;
    std::size_t largest = 0;
    for (const std::string& piece : pieces) {
      joined += piece;
      largest = std::max(largest, piece.size());
    }
    EXPECT_EQ(joined, document.to_json());
    if (c.paragraphs == 0) {
      EXPECT_EQ(pieces.size(), 1u);
      continue;
    }
    EXPECT_GT(joined.size(), std::size_t{2} << 20);
    EXPECT_LT(largest, (std::size_t{1} << 20) + 4096);
    // What was read is what the cell held: its paragraphs, or the words of
    // its one paragraph.
    ASSERT_EQ(document.blocks.size(), 1u);
    const auto& cell = std::get<velmora::Table>(document.blocks.front()).header->at(0);
    ASSERT_EQ(cell.size(), c.paragraphs);
    if (c.paragraphs == MANY) {
      for (std::size_t i = 0; i < MANY; i += 997) {
        const velmora::Inlines expected{velmora::Str{"x" + std::to_string(i % 10)}};
        EXPECT_EQ(std::get<velmora::Para>(cell[i]).content, expected) << i;
      }
    } else {
      EXPECT_EQ(std::get<velmora::Para>(cell.front()).content.size(), 6 * MANY);
    }
  }
}

}  // namespace
}  // namespace mirvel::pipeline
