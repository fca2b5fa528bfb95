// Crafted DOCX packages through "read-format": each converts or fails with
// its own message, in time that grows linearly, writing nothing outside the
// media folder.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "mirvel/commands.hpp"
#include "package_failures.hpp"
#include "reader_support.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"
#include "work_count.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::TempDir;
using reader_support::Rel;

const std::string IMAGE_TYPE = "image";

struct Result {
  std::string markdown;
  std::string failure;
};

// Converts the package file `input` below `dir`: the Markdown as out.md,
// media in media/.
Result read_format(const TempDir& dir, const fs::path& input) {
  try {
    mirvel::commands::run({"mirvel", "read-format", input.string(),
                           (dir.path() / "out.md").string(), dir.path().string(), "--media",
                           "media"});
  } catch (const velmora::Failure& failure) {
    return {"", failure.what()};
  }
  return {mirvel::test::read_file(dir.path() / "out.md"), ""};
}

void write_package(const fs::path& path, const std::vector<reader_support::Entry>& entries) {
  std::ofstream out(path, std::ios::binary);
  out << reader_support::zip(entries);
}

// Converts the package of `body` (and `numbering`, when given) below `dir`:
// the package as in.docx, the Markdown as out.md, media in media/.
Result convert(const TempDir& dir, std::string_view body, std::vector<Rel> rels = {},
               std::vector<reader_support::Entry> extra = {}) {
  auto entries = reader_support::minimal_entries(body, std::move(rels));
  for (auto& e : extra) entries.push_back(std::move(e));
  write_package(dir.path() / "in.docx", entries);
  return read_format(dir, dir.path() / "in.docx");
}

std::string paragraphs(std::size_t count) {
  std::string body;
  for (std::size_t i = 0; i < count; ++i) {
    body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " of the body</w:t></w:r></w:p>";
  }
  return body;
}

TEST(ReaderHostile, ManyParagraphsConvertInLinearTime) {
  work_count::expect_linear([](std::size_t k) { return paragraphs(25000 * k); },
                            [](const std::string& body) {
                              TempDir dir;
                              EXPECT_EQ(convert(dir, body).failure, "");
                            });

  TempDir dir;
  const Result result = convert(dir, paragraphs(200000));
  ASSERT_EQ(result.failure, "");
  EXPECT_NE(result.markdown.find("Paragraph 199999 of the body"), std::string::npos);
}

std::string numbering_part(std::size_t levels) {
  std::string xml = "<w:abstractNum w:abstractNumId='1'>";
  for (std::size_t i = 0; i < levels; ++i) {
    xml += "<w:lvl w:ilvl='" + std::to_string(i) +
           "'><w:numFmt w:val='bullet'/><w:lvlText w:val='*'/></w:lvl>";
  }
  return xml + "</w:abstractNum><w:num w:numId='1'><w:abstractNumId w:val='1'/></w:num>";
}

TEST(ReaderHostile, DeepAndUnknownNumberingStaysShallow) {
  std::string body;
  for (std::size_t i = 0; i < 10000; ++i) {
    body += "<w:p><w:pPr><w:numPr><w:ilvl w:val='" + std::to_string(i) +
            "'/><w:numId w:val='1'/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  }
  body +=
      "<w:p><w:pPr><w:numPr><w:ilvl w:val='18446744073709551615'/><w:numId w:val='1'/>"
      "</w:numPr></w:pPr><w:r><w:t>far</w:t></w:r></w:p>"
      "<w:p><w:pPr><w:numPr><w:ilvl w:val='0'/><w:numId w:val='99'/></w:numPr></w:pPr>"
      "<w:r><w:t>unknown</w:t></w:r></w:p>";
  TempDir dir;
  const auto numbering = reader_support::stored(
      "word/numbering.xml", reader_support::part("numbering", numbering_part(10000)));
  const Result result = convert(dir, body, {{"rIdN", "numbering", "numbering.xml"}}, {numbering});
  ASSERT_EQ(result.failure, "");
  // Nine levels of markers at most: the indentation of the deepest item is
  // bounded, and the output grows with the paragraphs only.
  EXPECT_LT(result.markdown.size(), 10000u * 60);
  EXPECT_NE(result.markdown.find("far"), std::string::npos);
  EXPECT_NE(result.markdown.find("unknown"), std::string::npos);
}

TEST(ReaderHostile, PicturesAndLinksWithBrokenParts) {
  const std::string picture =
      "<w:p><w:r><w:drawing><wp:inline><a:blip "
      "r:embed='rIdP'/></wp:inline></w:drawing></w:r></w:p>";
  {
    TempDir dir;
    const Result result = convert(dir, picture, {{"rIdP", IMAGE_TYPE, "media/image1.png"}},
                                  {reader_support::stored("word/media/image1.png", "")});
    ASSERT_EQ(result.failure, "");
    // A picture of no bytes is written, under the digest of nothing.
    EXPECT_EQ(result.markdown, "![](media/d41d8cd98f00b204e9800998ecf8427e.png)\n");
    EXPECT_EQ(fs::file_size(dir.path() / "media" / "d41d8cd98f00b204e9800998ecf8427e.png"), 0u);
  }
  // A picture or link whose relationship is missing is left out with a
  // warning; the link's text and the rest of the document are read.
  TempDir dir;
  testing::internal::CaptureStderr();
  const Result unrelated = convert(
      dir, picture + "<w:p><w:hyperlink r:id='rId9'><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning: The picture relationship rIdP is missing from the relationships of "
            "word/document.xml; the picture is left out\n"
            "Warning: The hyperlink relationship rId9 is missing from the relationships of "
            "word/document.xml; the link is left out\n");
  EXPECT_EQ(unrelated.failure, "");
  EXPECT_EQ(unrelated.markdown, "x\n");
  EXPECT_FALSE(fs::exists(dir.path() / "media"));
}

std::string nested(std::size_t depth, std::string_view inside) {
  std::string xml(inside);
  for (std::size_t i = 0; i < depth; ++i) {
    xml = "<w:tbl><w:tr><w:tc>" + xml + "<w:p/></w:tc></w:tr></w:tbl>";
  }
  return xml;
}

// Bodies of tables as word processors write them and as they should not be,
// and details a reader meets in them, each with what "read-format" gives:
// "ok", or the failure and its category.
struct Crafted {
  std::string name;
  std::string body;
  std::string outcome;
};
std::vector<Crafted> crafted_bodies() {
  const std::string ok = "ok";
  const std::string invalid = " [invalid-docx-format]";
  const std::string cell_a = "<w:tc><w:p><w:r><w:t>A</w:t></w:r></w:p></w:tc>";
  const std::string inner = "<w:tbl><w:tr>" + cell_a + cell_a + "</w:tr></w:tbl>";
  const std::string begin = "<w:r><w:fldChar w:fldCharType='begin'/></w:r>";
  const std::string instruction =
      "<w:r><w:instrText>HYPERLINK \"https://example.org/\"</w:instrText></w:r>";
  const std::string separate = "<w:r><w:fldChar w:fldCharType='separate'/></w:r>";
  const std::string end = "<w:r><w:fldChar w:fldCharType='end'/></w:r>";
  const std::string centred =
      "<w:p><w:pPr><w:jc w:val='center'/></w:pPr><w:r><w:t>c</w:t></w:r></w:p>";
  return {
      {"nested first in the first cell",
       "<w:tbl><w:tr><w:tc>" + inner + "<w:p/></w:tc>" + cell_a + "</w:tr></w:tbl>", ok},
      {"nested, centred cells around",
       "<w:tbl><w:tr><w:tc>" + centred + inner + centred + "</w:tc><w:tc>" + centred +
           "</w:tc></w:tr><w:tr><w:tc>" + inner + "</w:tc></w:tr></w:tbl>",
       ok},
      {"nested without rows", "<w:tbl><w:tr><w:tc><w:tbl/></w:tc></w:tr></w:tbl>", ok},
      {"nested with an empty row first",
       "<w:tbl><w:tr><w:tc><w:tbl><w:tr/><w:tr>" + cell_a + "</w:tr></w:tbl></w:tc></w:tr></w:tbl>",
       ok},
      {"a table without rows", "<w:tbl/>", ok},
      {"a row without cells", "<w:tbl><w:tr/></w:tbl>", ok},
      {"an empty first row", "<w:tbl><w:tr/><w:tr>" + cell_a + cell_a + "</w:tr></w:tbl>", ok},
      {"a cell without content", "<w:tbl><w:tr><w:tc/><w:tc><w:tcPr/></w:tc></w:tr></w:tbl>", ok},
      {"tables nested a hundred deep", nested(100, "<w:p><w:r><w:t>deep</w:t></w:r></w:p>"), ok},
      {"tables nested past the depth limit", nested(200, ""),
       "Failed to parse DOCX: XMLReadError (word/document.xml, line 1, column 3962: elements "
       "nested deeper than 500)" +
           invalid},
      {"merged and spanned cells",
       "<w:tbl><w:tr><w:tc><w:tcPr><w:gridSpan w:val='18446744073709551615'/><w:vMerge "
       "w:val='restart'/></w:tcPr>" +
           inner +
           "<w:p/></w:tc></w:tr><w:tr><w:tc><w:tcPr><w:gridSpan "
           "w:val='0'/><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
       ok},
      {"a field begun in an inner cell and ended outside",
       "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p>" + begin + instruction + separate +
           "<w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>b</w:t></w:r>" + end +
           "</w:p></w:tc></w:tr></w:tbl><w:p>" + end + end + "</w:p>",
       ok},
      {"field marks out of order",
       "<w:p>" + separate + end + begin + begin + instruction + "</w:p><w:tbl><w:tr><w:tc><w:p>" +
           separate + "<w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
       ok},
      {"simple fields in inner cells",
       "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:fldSimple w:instr='HYPERLINK \\l "
       "\"x\"'><w:r><w:t>a</w:t></w:r></w:fldSimple><w:fldSimple "
       "w:instr='HYPERLINK'/><w:fldSimple/></w:p></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>",
       ok},
      {"content controls around cells and rows",
       "<w:tbl><w:sdt><w:sdtContent><w:tr><w:sdt><w:sdtContent><w:tc><w:sdt><w:sdtContent><w:tbl><"
       "w:tr><w:tc><w:tcPr><w:gridSpan "
       "w:val='2'/></w:tcPr><w:p/></w:tc></w:tr></w:tbl></w:sdtContent></w:sdt><w:p/></w:tc></"
       "w:sdtContent></w:sdt></w:tr></w:sdtContent></w:sdt></w:tbl>",
       ok},
      {"a table in a text box in a cell",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent>" + inner +
           "<w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></"
           "w:r></w:p></w:tc></w:tr></w:tbl>",
       ok},
      {"formulas, notes and numbers in inner cells",
       "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:pPr><w:numPr><w:ilvl w:val='3'/><w:numId "
       "w:val='7'/></w:numPr></w:pPr><m:oMathPara><m:oMath><m:r><m:t>x</m:t></m:r></m:oMath></"
       "m:oMathPara><w:r><w:footnoteReference "
       "w:id='4'/></w:r></w:p></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>",
       ok},
      {"details the reader leaves out, in inner cells",
       "<w:tbl><w:tr><w:tc><w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id='-5' "
       "w:name='b'/><w:hyperlink "
       "r:id='rIdX'><w:r><w:t>l</w:t></w:r></w:hyperlink><w:r><w:drawing><a:blip "
       "r:embed='rIdY'/></w:drawing></w:r><w:bookmarkEnd "
       "w:id='99999999999999999999999'/></w:p></w:tc></w:tr></w:tbl></w:tc></w:tr></w:tbl>",
       ok},
      {"a link whose relationship is a picture's",
       "<w:p><w:hyperlink r:id='rIdI'><w:r><w:drawing><a:blip "
       "r:embed='rIdI'/></w:drawing></w:r></w:hyperlink></w:p>",
       ok},
      {"measures with units and percentages",
       "<w:tbl><w:tblPr><w:tblW w:w='-50%' w:type='pct'/><w:tblInd "
       "w:w='99999999999999999999in'/></w:tblPr><w:tblGrid><w:gridCol "
       "w:w='1pi'/></w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW "
       "w:w='1e999%'/></w:tcPr><w:p><w:pPr><w:ind w:left='-1mm' "
       "w:firstLine='2pc'/></w:pPr></w:p></w:tc></w:tr></w:tbl>",
       ok},
      {"a measure beyond its count", "<w:p><w:pPr><w:ind w:left='99999999999in'/></w:pPr></w:p>",
       ok},
      {"a bad number", "<w:p><w:bookmarkStart w:id='one' w:name='x'/></w:p>", ok},
      {"a bad width", "<w:tbl><w:tblPr><w:tblW w:w='wide'/></w:tblPr></w:tbl>", ok},
      {"a bad justification", "<w:tbl><w:tblPr><w:jc w:val='both'/></w:tblPr></w:tbl>",
       "Failed to parse DOCX: TypeError(unknown table justification \"both\")" + invalid},
      {"alternate content holding a table",
       "<mc:AlternateContent><mc:Choice Requires='w14'>" + inner + "</mc:Choice><mc:Fallback>" +
           inner + "</mc:Fallback></mc:AlternateContent>",
       ok},
  };
}

// The files of the package reader's fuzz corpus.
std::vector<fs::path> fuzz_corpus() {
  const fs::path folder =
      fs::path(MIRVEL_TEST_DATA) / ".." / ".." / ".." / "ooxpack" / "fuzz" / "corpus" / "read_docx";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// No failure of the reader but its own reaches a host: every crafted package,
// every package of the fuzz corpus and its halves either converts or fails
// with "Failed to parse DOCX: " and a reader error, never with the text of
// an exception that escaped (category "unknown").
TEST(ReaderHostile, OnlyTheReadersOwnFailuresReachAHost) {
  struct Package {
    std::string name;
    std::string bytes;
    std::string outcome;  // empty where any of the reader's own failures may come
  };
  std::vector<Package> packages;
  for (const auto& [name, body, outcome] : crafted_bodies()) {
    auto entries = reader_support::minimal_entries(
        body, {{"rIdI", IMAGE_TYPE, "media/i.png"}, {"rIdN", "numbering", "numbering.xml"}});
    entries.push_back(reader_support::stored("word/media/i.png", "\x89PNG"));
    entries.push_back(reader_support::stored("word/numbering.xml",
                                             reader_support::part("numbering", numbering_part(2))));
    packages.push_back({name, reader_support::zip(entries), outcome});
  }
  const auto corpus = fuzz_corpus();
  ASSERT_FALSE(corpus.empty());
  for (const fs::path& file : corpus) {
    // Cut short before a document is wrapped into its package: its XML, not
    // only the archive, breaks off.
    const std::string input = mirvel::test::read_file(file);
    const std::string name = file.filename().string();
    packages.push_back({name, reader_support::fuzz_package(input), "ok"});
    for (const std::size_t cut : {input.size() / 2, input.size() * 3 / 4}) {
      packages.push_back({name + " cut at " + std::to_string(cut),
                          reader_support::fuzz_package(input.substr(0, cut)), ""});
    }
  }
  for (const auto& [name, bytes, expected] : packages) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::ofstream(dir.path() / "in.docx", std::ios::binary) << bytes;
    testing::internal::CaptureStderr();
    const std::string outcome =
        mirvel::test::hosted_read_format(dir.path() / "in.docx", dir.path());
    testing::internal::GetCapturedStderr();
    if (!expected.empty()) {
      EXPECT_EQ(outcome, expected);
    }
    if (outcome == "ok") continue;
    EXPECT_TRUE(mirvel::test::is_package_failure(outcome)) << outcome;
    EXPECT_TRUE(outcome.ends_with(" [invalid-docx-format]")) << outcome;
  }
}

TEST(ReaderHostile, AHundredMegabyteRunConverts) {
  // Long words, so that the text is large while its words stay few.
  const std::string word(999, 'w');
  std::string text;
  text.reserve(100u << 20);
  while (text.size() < (100u << 20)) text += word + ' ';
  TempDir dir;
  const Result result = convert(dir, "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
  ASSERT_EQ(result.failure, "");
  EXPECT_GE(result.markdown.size(), text.size() - 1);
}

// The read of a package file fails with its own text when the path cannot be
// opened, names no regular file (a FIFO would wait for a writer, a device
// might never end) or holds a damaged archive; it never waits, and writes no
// output.
TEST(ReaderHostile, PackageFilesThatCannotBeReadFailWithTheirTexts) {
  const std::string body = paragraphs(3);
  const std::string valid = reader_support::zip(reader_support::minimal_entries(body));
  const auto lying = [&](std::int64_t change) {
    auto entries = reader_support::minimal_entries(body);
    entries[2] = reader_support::deflated("word/document.xml", reader_support::document_xml(body));
    entries[2].size = static_cast<std::uint32_t>(entries[2].size + change);
    return entries;
  };
  const auto bytes = [](std::string data) {
    return [data](const fs::path& path) { std::ofstream(path, std::ios::binary) << data; };
  };
  const std::string not_regular = "Failed to read file: not a regular file (kind: InvalidInput)";
  const struct {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string failure;
  } rows[] = {
      {"missing", [](const fs::path&) {},
       "Failed to read file: No such file or directory (os error 2) (kind: NotFound)"},
      {"folder", [](const fs::path& path) { fs::create_directory(path); },
       "Failed to read file: Is a directory (os error 21) (kind: IsADirectory)"},
      {"FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       not_regular},
      {"copy of /dev/zero",
       [](const fs::path& path) {
         ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0) << "needs root";
       },
       not_regular},
      // As the empty archive that no bytes make.
      {"empty file", bytes(""),
       "Failed to parse DOCX: ZipError(No such file: [Content_Types].xml)"},
      {"truncated archive", bytes(valid.substr(0, valid.size() / 2)),
       "Failed to parse DOCX: ZipError(Not a zip archive)"},
      {"entry larger than declared", [&](const fs::path& path) { write_package(path, lying(-10)); },
       "Failed to parse DOCX: ZipError(Entry larger than declared: word/document.xml)"},
      {"entry shorter than declared", [&](const fs::path& path) { write_package(path, lying(10)); },
       "Failed to parse DOCX: ZipError(Entry shorter than declared: word/document.xml)"},
      {"valid", bytes(valid), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    row.make(dir.path() / "in.docx");
    const Result result = read_format(dir, dir.path() / "in.docx");
    // A file that cannot be opened is named after its text.
    const bool opened = !row.failure.starts_with("Failed to read file: ");
    EXPECT_EQ(
        result.failure,
        opened ? row.failure : row.failure + " (path: " + (dir.path() / "in.docx").string() + ")");
    EXPECT_EQ(fs::exists(dir.path() / "out.md"), row.failure.empty());
  }
}

// The kernel's high-water mark of this process's resident memory, in bytes.
std::size_t resident_peak() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// How far the resident memory of `work` rises above what is resident before
// it. What the allocator keeps of freed memory is handed back first, so that
// the work cannot reuse it unseen, and the high-water mark is brought down to
// the current use.
template <typename Work>
std::size_t resident_rise(Work work) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::size_t before = resident_peak();
  work();
  return resident_peak() - before;
}

// "read-format" of a package whose body is `body`, and how far the resident
// memory rose while it read. The body's text is given up before the read.
struct Reading {
  Result result;
  std::size_t rise = 0;
};
Reading read_body_measured(std::string body) {
  TempDir dir;
  write_package(dir.path() / "in.docx", reader_support::minimal_entries(body));
  body = std::string();
  Reading reading;
  reading.rise = resident_rise([&] { reading.result = read_format(dir, dir.path() / "in.docx"); });
  return reading;
}

// A package is read from its file as its entries need the bytes, never held
// whole: the peak of reading a package of stored parts rises with the pieces
// read at a time, not with the package. The document part here is 32 or 64
// MiB of markup that converts to one word.
TEST(ReaderHostile, APackageFileIsNeverHeldWhole) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer keeps freed memory resident";
#endif
  const auto rise_for = [](std::size_t mebibytes) {
    const std::string unit = "<w:bookmarkEnd w:id='0'/>";
    std::string body = "<w:p><w:r><w:t>word</w:t></w:r></w:p>";
    while (body.size() < (mebibytes << 20)) body += unit;
    TempDir dir;
    write_package(dir.path() / "in.docx", reader_support::minimal_entries(body));
    body = std::string();
    EXPECT_GT(fs::file_size(dir.path() / "in.docx"), mebibytes << 20);
    Result result;
    const std::size_t rise =
        resident_rise([&] { result = read_format(dir, dir.path() / "in.docx"); });
    EXPECT_EQ(result.failure, "");
    EXPECT_EQ(result.markdown, "word\n");
    return rise;
  };
  const std::size_t small = rise_for(32);
  const std::size_t large = rise_for(64);
  // Held whole, the larger package would add its 32 MiB more.
  EXPECT_LT(large, small + (8u << 20)) << small << " then " << large;
  EXPECT_LT(large, 32u << 20);
}

// A body without links into itself is written out block by block as it is
// read: the peak of 2^17 plain paragraphs rises over that of half as many
// with little more than the longer text. Held whole, the converted
// paragraphs (some 800 bytes each) would add over 50 MiB.
TEST(ReaderHostile, ABodyWithoutInternalLinksIsNeverHeldWhole) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer keeps freed memory resident";
#endif
  const auto rise_for = [](std::size_t count) {
    const Reading reading = read_body_measured(paragraphs(count));
    EXPECT_EQ(reading.result.failure, "");
    EXPECT_TRUE(reading.result.markdown.ends_with("\n\nParagraph " + std::to_string(count - 1) +
                                                  " of the body\n"));
    return reading.rise;
  };
  const std::size_t small = rise_for(1u << 16);
  const std::size_t large = rise_for(1u << 17);
  EXPECT_LT(large, small + (16u << 20)) << small << " then " << large;
}

// Mend: a long paragraph is read in pieces that are converted as they come,
// runs of one format joined as they are read, so that only its inlines are
// held: one paragraph of many runs or formulas peaks at a few times its
// markup. For each shape, the larger paragraph takes at most four times its
// markup, and twice the units at most four times the markup they add. Held
// whole, runs of one format took some ten times their markup, and runs of
// two formats in turn or formulas some thirteen (every child of the
// paragraph as large as its largest kind, each formula as its markup and its
// tree). The runs of two formats come just past a power of two in number of
// inlines, where a list of inlines grown by doubling holds them twice.
TEST(ReaderHostile, AParagraphOfManyRunsOrFormulasPeaksAtAFewTimesItsMarkup) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer keeps freed memory resident";
#endif
  // Large blocks are mapped apart from the heap, as in a fresh process. The
  // allocator otherwise raises that threshold once the first large block is
  // freed, and serves the next ones from its heap, where a text grown by
  // doubling leaves each smaller room resident: a measure of what ran
  // before, not of the conversion.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const std::string formula =
      "<m:oMath><m:r><m:t>x\u00B7</m:t></m:r><m:sSup><m:e><m:r><m:t>y</m:t></m:r></m:e><m:sup>"
      "<m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath>";
  struct Shape {
    std::string name;
    std::string unit;
    std::size_t count;  // the units of the smaller paragraph; the larger has twice as many
    std::string markdown_start;
    // The Markdown's length: `per_unit` bytes a unit and `extra`.
    std::size_t per_unit;
    std::size_t extra;
    // The markup around the units inside the paragraph.
    std::string open = "";
    std::string close = "";
    // How many times its markup the larger paragraph may take at its peak.
    std::size_t peak_factor = 4;
  };
  const std::vector<Shape> shapes = {
      {"runs of one format",
       "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space='preserve'>word </w:t></w:r>", 1u << 17,
       "**word word ", 5, 4},
      {"runs of two formats in turn",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r><w:t>plain</w:t></w:r>",
       (1u << 17) + (1u << 10), "**bold**plain**bold**", 13, 1},
      {"formulas", formula, 1u << 17, "$x \\cdot y^{2}$$x \\cdot y^{2}$", 15, 1},
      {"formulas among words", formula + "<w:r><w:t xml:space='preserve'> and </w:t></w:r>",
       1u << 17, "$x \\cdot y^{2}$ and $x", 20, 0},
      {"prose in one run", "alpha be gamma of the converter ", 1u << 17,
       "alpha be gamma of the converter alpha be", 32, 0, "<w:r><w:t xml:space='preserve'>",
       "</w:t></w:r>"},
      {"runs of several words in two formats in turn",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>bold words here</w:t></w:r>"
       "<w:r><w:t xml:space='preserve'> plain words here </w:t></w:r>",
       1u << 16, "**bold words here** plain words here **bold", 37, 0},
      // Runs without a format, joined into one run that no text joins
      // (breaks, tabs), took some sixteen times their markup read whole; in
      // pieces, their two inlines a unit alone take three times it.
      {"runs of a line break and a tab", "<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/></w:r>",
       1u << 17, "a  \nb a  \nb a", 6, 0, "", "", 5},
      // The same in bold: the run of the format was held whole (some
      // seventeen times its markup); cut in pieces, it is still one span.
      {"bold runs of a line break and a tab",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/></w:r>", 1u << 17,
       "**a  \nb a  \nb a", 6, 4, "", "", 5},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const auto rise_for = [&shape](std::size_t count) {
      std::string body = "<w:p>" + shape.open;
      for (std::size_t i = 0; i < count; ++i) body += shape.unit;
      body += shape.close + "</w:p>";
      const Reading reading = read_body_measured(std::move(body));
      const std::string& markdown = reading.result.markdown;
      EXPECT_EQ(reading.result.failure, "");
      EXPECT_TRUE(markdown.starts_with(shape.markdown_start)) << markdown.substr(0, 40);
      EXPECT_EQ(markdown.size(), count * shape.per_unit + shape.extra);
      // The text handed back is the caller's, held at the end of the
      // reading: what is bounded is what the reading holds beside it. Prose
      // in one run gives a byte of text a byte of markup, which, counted in,
      // put the larger paragraph within a few tens of kilobytes of both
      // bounds, over them in one run in two.
      return reading.rise - std::min(reading.rise, markdown.size());
    };
    const std::size_t small = rise_for(shape.count);
    const std::size_t large = rise_for(2 * shape.count);
    const std::size_t markup = shape.unit.size() * 2 * shape.count;
    EXPECT_LT(large, shape.peak_factor * markup)
        << large << " for " << markup << " bytes of markup";
    EXPECT_LT(large, small + 4 * (markup / 2)) << small << " then " << large;
  }
}

// Mend: every part is read within a few times its markup, as it is
// inflated, its model held once: the styles, the numbering, the notes, and
// the paragraphs of table cells, converted as they are read as the body's
// are. For each, the package whose part holds twice the units takes at most
// four times its markup, and at most four times the markup the units add.
// The styles part was held three times (its bytes, its source kept for
// writing and a second model to compare with) and peaked at five times its
// markup; the notes at four and a half, each paragraph's list of children
// left with room for two; a cell's paragraph, read whole, at eleven or
// twelve.
TEST(ReaderHostile, EveryPartPeaksAtAFewTimesItsMarkup) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer keeps freed memory resident";
#endif
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const std::string cell_start = "<w:tbl><w:tr><w:tc><w:p>";
  const std::string cell_end = "</w:p></w:tc></w:tr></w:tbl>";
  const std::string note_paragraph =
      "<w:p><w:r><w:rPr><w:vertAlign w:val='superscript'/></w:rPr><w:footnoteRef/></w:r>"
      "<w:r><w:t xml:space='preserve'> A note of a few words.</w:t></w:r></w:p>";
  struct Shape {
    std::string name;
    std::string unit;
    std::size_t count;  // the units of the smaller part; the larger has twice as many
    // The part that holds the units ("" for the body), its root and its
    // relationship type; the markup around the units; the body besides.
    std::string path;
    std::string root;
    std::string type;
    std::string open;
    std::string close;
    std::string body;
    std::string markdown_start;
  };
  const std::string word = "<w:p><w:r><w:t>word</w:t></w:r></w:p>";
  const std::vector<Shape> shapes = {
      {"styles",
       "<w:style w:type='paragraph' w:styleId='Quoted'><w:name w:val='Quoted Text'/>"
       "<w:basedOn w:val='Normal'/><w:next w:val='Normal'/><w:pPr><w:spacing w:before='120' "
       "w:after='60'/><w:ind w:left='720'/><w:jc w:val='both'/></w:pPr><w:rPr><w:b/><w:i/>"
       "<w:color w:val='1F3864'/><w:sz w:val='28'/></w:rPr></w:style>",
       1u << 14, "word/styles.xml", "styles", "styles", "", "", word, "word"},
      {"numbering",
       "<w:abstractNum w:abstractNumId='1'><w:lvl w:ilvl='0'><w:start w:val='1'/>"
       "<w:numFmt w:val='decimal'/><w:lvlText w:val='%1.'/><w:lvlJc w:val='left'/><w:pPr>"
       "<w:ind w:left='720' w:hanging='360'/></w:pPr></w:lvl></w:abstractNum>"
       "<w:num w:numId='2'><w:abstractNumId w:val='1'/></w:num>",
       1u << 14, "word/numbering.xml", "numbering", "numbering", "", "", word, "word"},
      {"footnotes", "<w:footnote w:id='2'>" + note_paragraph + "</w:footnote>", 1u << 15,
       "word/footnotes.xml", "footnotes", "footnotes", "", "", word, "word"},
      {"endnotes", "<w:endnote w:id='2'>" + note_paragraph + "</w:endnote>", 1u << 15,
       "word/endnotes.xml", "endnotes", "endnotes", "", "", word, "word"},
      {"a cell's paragraph of runs of two formats in turn",
       "<w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r><w:t>plain</w:t></w:r>", 1u << 16, "",
       "", "", cell_start, cell_end, "", "| **bold**plain**bold**"},
      {"a cell's paragraph of formulas among words",
       "<m:oMath><m:r><m:t>x</m:t></m:r><m:sSup><m:e><m:r><m:t>y</m:t></m:r></m:e><m:sup>"
       "<m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath><w:r><w:t xml:space='preserve'> and "
       "</w:t></w:r>",
       1u << 15, "", "", "", cell_start, cell_end, "", "| $x y^{2}$ and $x y^{2}$"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const auto rise_for = [&shape](std::size_t count) {
      std::string units = shape.open;
      for (std::size_t i = 0; i < count; ++i) units += shape.unit;
      units += shape.close;
      TempDir dir;
      if (shape.path.empty()) {
        write_package(dir.path() / "in.docx", reader_support::minimal_entries(units));
      } else {
        auto entries = reader_support::minimal_entries(
            shape.body, {{"rId1", shape.type, shape.path.substr(std::string("word/").size())}});
        entries.push_back(
            reader_support::stored(shape.path, reader_support::part(shape.root, units)));
        write_package(dir.path() / "in.docx", entries);
      }
      units = std::string();
      Result result;
      const std::size_t rise =
          resident_rise([&] { result = read_format(dir, dir.path() / "in.docx"); });
      EXPECT_EQ(result.failure, "");
      EXPECT_TRUE(result.markdown.starts_with(shape.markdown_start))
          << result.markdown.substr(0, 40);
      return rise;
    };
    const std::size_t small = rise_for(shape.count);
    const std::size_t large = rise_for(2 * shape.count);
    const std::size_t markup = shape.unit.size() * 2 * shape.count;
    EXPECT_LT(large, 4 * markup) << large << " for " << markup << " bytes of markup";
    EXPECT_LT(large, small + 4 * (markup / 2)) << small << " then " << large;
  }
}

// An empty paragraph, which writes nothing, holds next to nothing while the
// body is read: the peak of a body of 2^20 empty paragraphs stays that of one
// of half as many. At the 330 bytes an empty paragraph once took, the larger
// body would add 165 MiB.
TEST(ReaderHostile, EmptyParagraphsHoldNextToNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer keeps freed memory resident";
#endif
  const auto rise_for = [](std::size_t count) {
    std::string body;
    for (std::size_t i = 0; i < count; ++i) body += "<w:p/>";
    const Reading reading = read_body_measured(std::move(body));
    EXPECT_EQ(reading.result.failure, "");
    EXPECT_EQ(reading.result.markdown, "");
    return reading.rise;
  };
  const std::size_t small = rise_for(1u << 19);
  const std::size_t large = rise_for(1u << 20);
  EXPECT_LT(large, small + (8u << 20)) << small << " then " << large;
}

}  // namespace
