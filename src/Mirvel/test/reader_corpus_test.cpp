// Converts every Word-authored package of the shared corpus with
// "read-format": each converts, and every word of the visible text of its
// main document and footnotes is in the Markdown.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "mirvel/commands.hpp"
#include "ooxpack/reader/read_zip.hpp"
#include "reader_words.hpp"
#include "shared_corpus.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::TempDir;

// The visible words of the package's main document and footnotes.
mirvel::test::WordCounts package_words(const std::string& bytes) {
  ooxpack::reader::read_zip::Archive archive(bytes, {});
  mirvel::test::WordCounts words = mirvel::test::visible_words(archive.read("word/document.xml"));
  if (archive.contains("word/footnotes.xml")) {
    for (const auto& [word, count] :
         mirvel::test::visible_words(archive.read("word/footnotes.xml"))) {
      words[word] += count;
    }
  }
  return words;
}

TEST(ReaderCorpus, EveryWordPackageConvertsWithAllItsWords) {
  const auto folder = mirvel::test::shared_corpus("docx");
  if (!folder) GTEST_SKIP() << "the shared corpus folder is absent";
  std::size_t packages = 0;
  for (const auto& entry : fs::directory_iterator(*folder)) {
    if (entry.path().extension() != ".docx") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++packages;
    TempDir out;
    const fs::path markdown = out.path() / "out.md";
    ASSERT_NO_THROW(
        mirvel::commands::run({"mirvel", "read-format", entry.path().string(), markdown.string(),
                               out.path().string(), "--media", "media"}));
    const auto expected = package_words(mirvel::test::read_file(entry.path()));
    EXPECT_EQ(mirvel::test::missing_words(
                  expected, mirvel::test::markdown_words(mirvel::test::read_file(markdown))),
              "");
  }
  EXPECT_EQ(packages, 44u);
}

}  // namespace
