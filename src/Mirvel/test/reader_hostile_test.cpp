// Crafted DOCX packages through "read-format": each converts or fails with
// its own message, in time that grows linearly, writing nothing outside the
// media folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../../../deps/ooxpack/test/reader_support.hpp"
#include "growth.hpp"
#include "mirvel/mirvel.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"

namespace {

namespace fs = std::filesystem;
using mirvel::test::TempDir;
using reader_support::Rel;

const std::string IMAGE_TYPE = "image";

struct Result {
  std::string markdown;
  std::string failure;
};

// Converts the package of `body` (and `numbering`, when given) below `dir`:
// the package as in.docx, the Markdown as out.md, media in media/.
Result convert(const TempDir& dir, std::string_view body, std::vector<Rel> rels = {},
               std::vector<reader_support::Entry> extra = {}) {
  auto entries = reader_support::minimal_entries(body, std::move(rels));
  for (auto& e : extra) entries.push_back(std::move(e));
  {
    std::ofstream out(dir.path() / "in.docx", std::ios::binary);
    out << reader_support::zip(entries);
  }
  try {
    mirvel::run({"mirvel", "read-format", (dir.path() / "in.docx").string(),
                 (dir.path() / "out.md").string(), dir.path().string(), "--media", "media"});
  } catch (const velmora::Failure& failure) {
    return {"", failure.what()};
  }
  return {mirvel::test::read_file(dir.path() / "out.md"), ""};
}

std::string paragraphs(std::size_t count) {
  std::string body;
  for (std::size_t i = 0; i < count; ++i) {
    body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " of the body</w:t></w:r></w:p>";
  }
  return body;
}

TEST(ReaderHostile, ManyParagraphsConvertInLinearTime) {
  const auto ratio = growth::doubling_ratio([](int k) { return paragraphs(25000 * k); },
                                            [](const std::string& body) {
                                              TempDir dir;
                                              EXPECT_EQ(convert(dir, body).failure, "");
                                            });
  if (ratio) {
    EXPECT_LT(*ratio, growth::LINEAR_BOUND);
  }

  TempDir dir;
  const Result result = convert(dir, paragraphs(200000));
  ASSERT_EQ(result.failure, "");
  EXPECT_NE(result.markdown.find("Paragraph 199999 of the body"), std::string::npos);
}

std::string numbering_part(std::size_t levels) {
  std::string xml = "<w:abstractNum w:abstractNumId='1'>";
  for (std::size_t i = 0; i < levels; ++i) {
    xml += "<w:lvl w:ilvl='" + std::to_string(i) + "'><w:numFmt w:val='bullet'/><w:lvlText w:val='*'/></w:lvl>";
  }
  return xml + "</w:abstractNum><w:num w:numId='1'><w:abstractNumId w:val='1'/></w:num>";
}

TEST(ReaderHostile, DeepAndUnknownNumberingStaysShallow) {
  std::string body;
  for (std::size_t i = 0; i < 10000; ++i) {
    body += "<w:p><w:pPr><w:numPr><w:ilvl w:val='" + std::to_string(i) +
            "'/><w:numId w:val='1'/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  }
  body += "<w:p><w:pPr><w:numPr><w:ilvl w:val='18446744073709551615'/><w:numId w:val='1'/>"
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
      "<w:p><w:r><w:drawing><wp:inline><a:blip r:embed='rIdP'/></wp:inline></w:drawing></w:r></w:p>";
  {
    TempDir dir;
    const Result result = convert(dir, picture, {{"rIdP", IMAGE_TYPE, "media/image1.png"}},
                                  {reader_support::stored("word/media/image1.png", "")});
    ASSERT_EQ(result.failure, "");
    // A picture of no bytes is written, under the digest of nothing.
    EXPECT_EQ(result.markdown, "![](media/d41d8cd98f00b204e9800998ecf8427e.png)\n");
    EXPECT_EQ(fs::file_size(dir.path() / "media" / "d41d8cd98f00b204e9800998ecf8427e.png"), 0u);
  }
  TempDir dir;
  EXPECT_EQ(convert(dir, picture).failure, "image missing in rels");
  EXPECT_EQ(convert(dir, "<w:p><w:hyperlink r:id='rId9'><w:r><w:t>x</w:t></w:r></w:hyperlink></w:p>")
                .failure,
            "hyperlink target missing in rels");
  EXPECT_FALSE(fs::exists(dir.path() / "out.md"));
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

}  // namespace
