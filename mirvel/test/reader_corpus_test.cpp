// Converts every Word-authored package of the shared corpus with
// "read-format": each converts, and every word of the visible text of its
// main document and footnotes is in the Markdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "mirvel/commands.hpp"
#include "ooxpack/reader/read_zip.hpp"
#include "package_failures.hpp"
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

// The Word packages of the shared corpus, in name order; none when it is
// absent.
std::vector<fs::path> corpus_packages() {
  std::vector<fs::path> packages;
  const auto folder = mirvel::test::shared_corpus("docx");
  if (!folder) return packages;
  for (const auto& entry : fs::recursive_directory_iterator(*folder)) {
    if (entry.is_regular_file() && entry.path().extension() == ".docx") {
      packages.push_back(entry.path());
    }
  }
  std::sort(packages.begin(), packages.end());
  return packages;
}

// What a host meets reading each real Word file: a conversion, or a failure
// of the reader's own (a text of category "invalid-docx-format"), never an
// exception's text that escaped into the category "unknown".
TEST(ReaderCorpus, NoWordPackageMeetsAForeignFailure) {
  const auto packages = corpus_packages();
  if (packages.empty()) GTEST_SKIP() << "the shared corpus folder is absent";
  for (const fs::path& package : packages) {
    SCOPED_TRACE(package.filename().string());
    const TempDir out;
    const std::string outcome = mirvel::test::hosted_read_format(package, out.path());
    if (outcome == "ok") continue;
    EXPECT_TRUE(mirvel::test::is_package_failure(outcome)) << outcome;
    EXPECT_FALSE(outcome.ends_with(" [unknown]")) << outcome;
  }
}

// Packages of the strict conformance (their parts under the purl.oclc.org
// names, measures written with units, percentages with "%") convert with
// every word of their text.
TEST(ReaderCorpus, StrictPackagesConvertWithAllTheirWords) {
  std::size_t strict = 0;
  for (const fs::path& package : corpus_packages()) {
    const std::string bytes = mirvel::test::read_file(package);
    ooxpack::reader::read_zip::Archive archive(bytes, {});
    if (!archive.contains("word/document.xml") ||
        archive.read("word/document.xml").find("http://purl.oclc.org/ooxml/") ==
            std::string::npos) {
      continue;
    }
    SCOPED_TRACE(package.filename().string());
    ++strict;
    const TempDir out;
    ASSERT_EQ(mirvel::test::hosted_read_format(package, out.path()), "ok");
    EXPECT_EQ(mirvel::test::missing_words(
                  package_words(bytes),
                  mirvel::test::markdown_words(mirvel::test::read_file(out.path() / "out.md"))),
              "");
  }
  if (strict == 0) GTEST_SKIP() << "the shared corpus holds no strict package";
}

}  // namespace
