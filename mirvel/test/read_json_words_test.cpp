// "read" keeps a document's words joined while it is assembled and writes
// them apart: its JSON text is, byte for byte, the text of the document read
// with every word and space an inline of its own. Checked on the Word
// packages of the shared corpus, on the packages that "write" makes of
// generated and of real Markdown, and on long paragraphs of many kinds of
// runs, which are read in pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "markdown_generator.hpp"
#include "mirvel/analysis.hpp"
#include "mirvel/pipeline.hpp"
#include "reader_support.hpp"
#include "shared_corpus.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"

namespace mirvel::pipeline {
namespace {

namespace fs = std::filesystem;

// The JSON text that "read" writes of the package.
std::string read_text(const std::string& bytes, const ReadOptions& options) {
  std::string text;
  read_json(DocxSource::open(bytes), options, [&text](std::string_view piece) { text += piece; });
  return text;
}

// The JSON text of the package's document read with its words split.
std::string split_text(const std::string& bytes, const ReadOptions& options) {
  ReadOptions split = options;
  split.join_words = false;
  return read_document(DocxSource::open(bytes), split).to_json();
}

// The statistics that "read" records of a document read with its words
// split, or joined.
analysis::AstCounts counts_of(const std::string& bytes, ReadOptions options, bool joined) {
  options.join_words = joined;
  analysis::AstCounts counts;
  for (const velmora::Block& block : read_document(DocxSource::open(bytes), options).blocks) {
    counts.observe_top_level(block);
  }
  return counts;
}

// Whether "read" writes the package as its document read split is written,
// and counts the same elements in it; the first difference shown when not.
testing::AssertionResult same_as_split(const std::string& bytes) {
  const test::TempDir dir;
  const ReadOptions options{.media_dir = (dir.path() / "media").string(), .media_url = "media"};
  const std::string expected = split_text(bytes, options);
  const std::string read = read_text(bytes, options);
  if (counts_of(bytes, options, true) != counts_of(bytes, options, false)) {
    return testing::AssertionFailure() << "the statistics differ";
  }
  if (read == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < read.size() && at < expected.size() && read[at] == expected[at]) ++at;
  const std::size_t from = at > 80 ? at - 80 : 0;
  return testing::AssertionFailure()
         << "differs at byte " << at << "\n  read:  " << read.substr(from, 200)
         << "\n  split: " << expected.substr(from, 200);
}

// The package that "write" makes of the Markdown, none when it refuses it.
std::optional<std::string> written(const std::string& markdown, const fs::path& base) {
  const test::TempDir dir;
  const fs::path path = dir.path() / "out.docx";
  try {
    if (store(write_markdown(markdown, {}, {.directory = base.string()}), path.string())) {
      return std::nullopt;
    }
  } catch (const velmora::Failure&) {
    return std::nullopt;
  }
  return test::read_file(path);
}

TEST(ReadJsonWords, CorpusPackagesAreWrittenAsTheirSplitDocuments) {
  const auto folder = test::shared_corpus("docx");
  if (!folder) GTEST_SKIP() << "the shared corpus folder is absent";
  std::size_t packages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
    ++packages;
    EXPECT_TRUE(same_as_split(test::read_file(entry.path()))) << entry.path().filename();
  }
  EXPECT_EQ(packages, 44u);
}

TEST(ReadJsonWords, PackagesOfRealMarkdownAreWrittenAsTheirSplitDocuments) {
  const auto folder = test::shared_corpus("markdown");
  if (!folder) GTEST_SKIP() << "the shared corpus folder is absent";
  std::size_t packages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*folder)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    const auto bytes = written(test::read_file(entry.path()), entry.path().parent_path());
    if (!bytes) continue;
    ++packages;
    EXPECT_TRUE(same_as_split(*bytes)) << entry.path();
  }
  EXPECT_GE(packages, 30u);
}

TEST(ReadJsonWords, PackagesOfGeneratedMarkdownAreWrittenAsTheirSplitDocuments) {
  constexpr std::size_t DOCUMENTS = 1500;
  test::markdown_generator::Generator generator(71);
  const test::TempDir base;
  std::size_t packages = 0;
  for (std::size_t n = 0; n < DOCUMENTS; ++n) {
    const std::string markdown = generator.document();
    const auto bytes = written(markdown, base.path());
    if (!bytes) continue;
    ++packages;
    EXPECT_TRUE(same_as_split(*bytes)) << markdown;
  }
  EXPECT_GE(packages, DOCUMENTS * 9 / 10);
}

// Runs of the kinds a paragraph's words come in: spaces at their edges, in
// stretches and of other kinds, formatting on and off, tabs and breaks,
// links, formulas, a picture described in words, the box of a task item.
const std::vector<std::string> RUNS = {
    R"(<w:r><w:t xml:space="preserve">a few words </w:t></w:r>)",
    R"(<w:r><w:t xml:space="preserve"> lead and  double   spaces</w:t></w:r>)",
    R"(<w:r><w:t>touching</w:t></w:r>)",
    R"(<w:r><w:t xml:space="preserve"> </w:t></w:r>)",
    R"(<w:r><w:t></w:t></w:r>)",
    R"(<w:r><w:t xml:space="preserve">no&#xA0;break&#x2003;em&#x3000;wide </w:t></w:r>)",
    R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">bold words </w:t></w:r>)",
    R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve"> bold again</w:t></w:r>)",
    R"(<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve"> italic </w:t></w:r>)",
    R"(<w:r><w:rPr><w:b/><w:i/></w:rPr><w:t>bi</w:t></w:r>)",
    R"(<w:r><w:rPr><w:strike/></w:rPr><w:t xml:space="preserve">gone words </w:t></w:r>)",
    R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:t>2 up</w:t></w:r>)",
    R"(<w:r><w:tab/><w:t>after tab</w:t></w:r>)",
    R"(<w:r><w:t>line</w:t><w:br/><w:t xml:space="preserve"> next</w:t></w:r>)",
    R"(<w:hyperlink r:id="rIdLink"><w:r><w:t xml:space="preserve"> a link </w:t></w:r></w:hyperlink>)",
    R"(<w:hyperlink w:anchor="here"><w:r><w:rPr><w:b/></w:rPr><w:t>in it</w:t></w:r></w:hyperlink>)",
    R"(<m:oMath><m:r><m:t>x + 1</m:t></m:r></m:oMath>)",
    R"(<w:r><w:drawing><wp:inline><wp:extent cx="9144" cy="9144"/><wp:docPr id="1" name="p" )"
    R"(descr="a picture  of words "/><a:graphic><a:graphicData><pic:pic><pic:nvPicPr><pic:cNvPr )"
    R"(id="0" name="p.png"/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdPicture"/>)"
    R"(</pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)",
    "<w:r><w:t xml:space=\"preserve\">\u2610 box words</w:t></w:r>",
    R"(<w:r><w:t xml:space="preserve"> [@a; @b] and [see @c, p. 3] @d [ @e ] </w:t></w:r>)",
};

// A package whose body is `body`, with the link and the picture its runs
// relate.
std::string package_of(const std::string& body) {
  auto entries = reader_support::minimal_entries(
      body,
      {{"rIdLink", "hyperlink", "https://example.org/a"}, {"rIdPicture", "image", "media/p.png"}});
  entries.push_back(reader_support::stored("word/media/p.png", "\x89PNG\r\n\x1a\n"));
  return reader_support::zip(entries);
}

// Long paragraphs of runs drawn from RUNS (seeded), read in pieces; short
// ones, read whole; the same in a table cell.
TEST(ReadJsonWords, LongParagraphsOfEveryKindOfRunAreWrittenAsTheirSplitDocuments) {
  std::mt19937 engine(5);
  for (const std::size_t runs : {1u, 2u, 5u, 40u, 3000u}) {
    for (std::size_t sample = 0; sample < 12; ++sample) {
      std::string paragraph = "<w:p>";
      for (std::size_t i = 0; i < runs; ++i) paragraph += RUNS[engine() % RUNS.size()];
      paragraph += "</w:p>";
      const std::string cell = "<w:tbl><w:tr><w:tc>" + paragraph + "</w:tc></w:tr></w:tbl>";
      EXPECT_TRUE(same_as_split(package_of(paragraph + paragraph))) << runs << " runs";
      EXPECT_TRUE(same_as_split(package_of(cell))) << runs << " runs in a cell";
    }
  }
}

}  // namespace
}  // namespace mirvel::pipeline
