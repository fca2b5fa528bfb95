#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ast_build.hpp"
#include "mirvel/citer/parse.hpp"
#include "mirvel/citer/render.hpp"
#include "velmora/error.hpp"

namespace mirvel::citer::render {
namespace {

namespace fs = std::filesystem;
namespace el = ooxpack::documents::elements;
using namespace ast_build;

const char* const JSON_BIB = R"json([
  {"id": "doe99", "type": "book", "title": "A Book", "author": [{"family": "Doe", "given": "Jane"}],
   "issued": {"date-parts": [[1999]]}, "publisher": "Acme", "citation-key": "janedoe"},
  {"id": "roe04", "type": "article-journal", "title": "An Article", "container-title": "Journal",
   "author": [{"family": "Roe", "given": "Rick"}], "issued": {"date-parts": [[2004]]}, "volume": 3,
   "page": "10-20", "DOI": "10.1000/xyz", "URL": "javascript:alert(1)"}
])json";

const char* const BIB_BIB =
    R"(@book{smith04, author = {Smith, Sam}, title = {Bib Book}, year = 2004, publisher = {Pub}})";

// A folder with bibliography files, removed at the end of the test.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "mirvel-citer-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    write("references.json", JSON_BIB);
    write("references.bib", BIB_BIB);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
    return (folder_ / name).string();
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // Renders one paragraph of Markdown text with citations.
  CitationResults render(const std::string& text, const std::string& style = "apa",
                         std::vector<std::string> files = {}) {
    velmora::Blocks blocks;
    blocks.push_back(velmora::Para{{str(text)}});
    parse::process_citations(blocks);
    if (files.empty()) files = {path("references.bib"), path("references.json")};
    return render_citations(blocks, files, "Heading1", "MissingCitation", style);
  }

  fs::path folder_;
};

std::string text_of(const el::run::Run& run) {
  std::string out;
  for (const auto& c : run.children) {
    if (auto* t = std::get_if<el::text::Text>(&c)) out += t->text;
  }
  return out;
}

std::string text_of(const std::vector<el::paragraph::ParagraphChild>& children) {
  std::string out;
  for (const auto& c : children) {
    if (auto* r = std::get_if<el::run::Run>(&c)) out += text_of(*r);
    if (auto* h = std::get_if<el::hyperlink::Hyperlink>(&c)) {
      for (const auto& r : h->children) out += text_of(std::get<el::run::Run>(r));
    }
  }
  return out;
}

const el::paragraph::Paragraph& paragraph(
    const ooxpack::documents::document::DocumentChild& child) {
  return std::get<el::paragraph::Paragraph>(child);
}

TEST_F(RenderTest, CitationsInAuthorDateAndNumericStyles) {
  struct Case {
    std::string style;
    std::string text;
    std::vector<std::string> citations;
  };
  const std::vector<Case> cases = {
      {"apa", "[@doe99]", {"(Doe, 1999)"}},
      {"apa", "[@doe99; @smith04]", {"(Doe, 1999; Smith, 2004)"}},
      {"apa", "@doe99 says", {"Doe (1999)"}},
      {"apa", "[see @doe99, p. 33]", {"(see Doe, 1999, p. 33)"}},
      {"apa", "[-@doe99]", {"(1999)"}},
      {"apa", "[@janedoe]", {"(Doe, 1999)"}},
      {"apa", "as @doe99.", {"Doe (1999)."}},
      {"ieee", "[@roe04] and [@doe99; @roe04]", {"[1]", "[1], [2]"}},
      {"ieee", "@roe04 shows", {"Roe [1]"}},
  };
  for (const auto& c : cases) {
    CitationResults r = render(c.text, c.style);
    ASSERT_EQ(r.citations.size(), c.citations.size()) << c.text;
    for (std::size_t i = 0; i < c.citations.size(); ++i) {
      EXPECT_EQ(text_of(r.citations[i]), c.citations[i]) << c.style << " " << c.text;
    }
    EXPECT_TRUE(r.warnings.empty()) << c.text;
  }
}

TEST_F(RenderTest, MissingKeys) {
  CitationResults some = render("[@doe99; @nobody]");
  ASSERT_EQ(some.citations.size(), 1u);
  ASSERT_EQ(some.citations[0].size(), 3u);
  EXPECT_EQ(text_of(some.citations[0]), "(Doe, 1999) [@nobody]");
  const auto& missing = std::get<el::run::Run>(some.citations[0][2]);
  EXPECT_EQ(missing.run_property.style(), "MissingCitation");
  EXPECT_EQ(some.warnings, std::vector<std::string>{"Missing citation key: nobody"});

  CitationResults none = render("[@x; -@y, p. 3]");
  ASSERT_EQ(none.citations.size(), 1u);
  ASSERT_EQ(none.citations[0].size(), 1u);
  EXPECT_EQ(text_of(none.citations[0]), "[@x; -@y, p. 3]");
  EXPECT_EQ(std::get<el::run::Run>(none.citations[0][0]).run_property.style(), "MissingCitation");
  EXPECT_EQ(none.warnings,
            (std::vector<std::string>{"Missing citation key: x", "Missing citation key: y"}));
  EXPECT_TRUE(none.bibliography.empty());

  // A key with a sentence-final ending that is not in the bibliography
  // without it either stays missing, as written.
  CitationResults ending = render("see @ghost.");
  EXPECT_EQ(ending.warnings, std::vector<std::string>{"Missing citation key: ghost."});
}

TEST_F(RenderTest, ReferenceList) {
  CitationResults apa = render("[@roe04; @doe99]");
  ASSERT_EQ(apa.bibliography.size(), 3u);
  const auto& heading = paragraph(apa.bibliography[0]);
  EXPECT_EQ(heading.property.style(), "Heading1");
  EXPECT_EQ(text_of(heading.children), "References");
  const auto& first = paragraph(apa.bibliography[1]);
  EXPECT_EQ(text_of(first.children), "Doe, J. (1999). A Book. Acme.");
  ASSERT_TRUE(first.property.indent.has_value());
  EXPECT_EQ(first.property.indent->start, 720);
  EXPECT_EQ(first.property.indent->special_indent, el::indent::SpecialIndent::hanging(720));
  EXPECT_FALSE(first.property.indent->end.has_value());
  // Italic title; the DOI becomes a link, the javascript: URL does not.
  bool italic_title = false;
  for (const auto& c : first.children) {
    if (auto* r = std::get_if<el::run::Run>(&c); r && text_of(*r) == "A Book") {
      italic_title = r->run_property.italic == true && r->run_property.italic_cs;
    }
  }
  EXPECT_TRUE(italic_title);
  const auto& second = paragraph(apa.bibliography[2]);
  std::vector<std::string> targets;
  for (const auto& c : second.children) {
    if (auto* h = std::get_if<el::hyperlink::Hyperlink>(&c))
      targets.push_back(h->target.value_or(""));
  }
  EXPECT_EQ(targets, std::vector<std::string>{"https://doi.org/10.1000/xyz"});

  CitationResults ieee = render("[@roe04]", "ieee");
  ASSERT_EQ(ieee.bibliography.size(), 2u);
  const auto& entry = paragraph(ieee.bibliography[1]);
  ASSERT_GE(entry.children.size(), 2u);
  EXPECT_EQ(text_of({entry.children[0]}), "[1]");
  EXPECT_EQ(text_of({entry.children[1]}), " ");
}

TEST_F(RenderTest, LinksOnlyForWebAndDoiAddresses) {
  struct Case {
    std::string url;
    bool link;
  };
  for (const auto& c : std::vector<Case>{{"https://a.org", true},
                                         {"HTTP://a.org", true},
                                         {"doi:10.1/x", true},
                                         {"file:///etc/passwd", false},
                                         {"javascript:alert(1)", false},
                                         {"ftp://a.org", false}}) {
    auto children = elem_child_to_docx(output::Link{"t", {}, c.url});
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(std::holds_alternative<el::hyperlink::Hyperlink>(children[0]), c.link) << c.url;
    EXPECT_EQ(text_of(children), "t");
  }
}

TEST(CiterFormattedRun, MapsFormattingToRunProperties) {
  output::Formatting f;
  f.font_style = output::FontStyle::Italic;
  f.font_weight = output::FontWeight::Bold;
  f.text_decoration = output::TextDecoration::Underline;
  f.vertical_align = output::VerticalAlign::Superscript;
  f.font_variant = output::FontVariant::SmallCaps;
  el::run::Run run = formatted_to_run(output::Text{"x", f});
  EXPECT_EQ(run.run_property.italic, true);
  EXPECT_TRUE(run.run_property.italic_cs);
  EXPECT_EQ(run.run_property.bold, true);
  EXPECT_TRUE(run.run_property.bold_cs);
  EXPECT_EQ(run.run_property.underline, "single");
  EXPECT_EQ(run.run_property.vert_align, "superscript");
  f = {};
  f.vertical_align = output::VerticalAlign::Subscript;
  f.font_weight = output::FontWeight::Light;
  run = formatted_to_run(output::Text{"x", f});
  EXPECT_EQ(run.run_property.vert_align, "subscript");
  EXPECT_FALSE(run.run_property.bold.has_value());
}

TEST_F(RenderTest, BibliographyFilesThatCannotBeUsedAreSkipped) {
  std::string capital = write("refs.BIB", BIB_BIB);
  std::string bare = write("refs", BIB_BIB);
  std::string broken = write("broken.json", "{}");
  std::string bad_utf8 = write("bad.json", "[\xff]");
  fs::create_directory(folder_ / "dir.json");
  std::string fifo = path("pipe.json");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string big = path("big.json");
  {
    std::ofstream out(big, std::ios::binary);
    out.seekp(64 * 1024 * 1024);
    out << ' ';
  }
  testing::internal::CaptureStderr();
  CitationResults r = render("[@doe99]", "apa",
                             {capital, bare, broken, bad_utf8, path("dir.json"), fifo, big,
                              path("missing.json"), path("references.json")});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text_of(r.citations.at(0)), "(Doe, 1999)");
  // Mend: each warning names its file.
  const auto file = [](const std::string& path) { return " (file: " + path + ")\n"; };
  for (const std::string& expected : {
           "Warning: Unsupported bibliography format: .BIB. Use .json (CSL JSON) or .bib "
           "(BibTeX)" +
               file(capital),
           "Warning: Unsupported bibliography format: .. Use .json (CSL JSON) or .bib (BibTeX)" +
               file(bare),
           "Warning: Failed to parse CSL JSON: Error(\"invalid type: map, expected a sequence\", "
           "line: 1, column: 2)" +
               file(broken),
           "Warning: Cannot read bibliography file: stream did not contain valid UTF-8" +
               file(bad_utf8),
           "Warning: Cannot read bibliography file: Is a directory (os error 21)" +
               file(path("dir.json")),
           "Warning: Cannot read bibliography file: not a regular file" + file(fifo),
           "Warning: Cannot read bibliography file: File too large (os error 27)" + file(big),
           "Warning: Cannot read bibliography file: No such file or directory (os error 2)" +
               file(path("missing.json")),
       }) {
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "in:\n" << err;
  }
}

TEST_F(RenderTest, StylesAreCheckedOnlyWhenThereAreCitations) {
  velmora::Blocks plain;
  plain.push_back(velmora::Para{{str("no citations")}});
  CitationResults empty =
      render_citations(plain, {path("nothing.bib")}, "Heading1", "MissingCitation", "no-such");
  EXPECT_TRUE(empty.citations.empty() && empty.bibliography.empty() && empty.warnings.empty());

  auto message = [&](const std::string& style) {
    try {
      render("[@doe99]", style);
    } catch (const velmora::Failure& f) {
      return std::string(f.what());
    }
    return std::string("no failure");
  };
  // Mend: the text says where the names come from.
  EXPECT_EQ(message("no-such-style"),
            "Unknown citation style: no-such-style (the names are those of the independent "
            "styles of the Citation Style Language repository, "
            "https://github.com/citation-style-language/styles, each file name without \".csl\": "
            "apa, ieee, vancouver, ...)");
  EXPECT_EQ(message("nature-biotechnology"),
            "Dependent styles are not supported: nature-biotechnology");
  EXPECT_EQ(message("iso-690-author-date"), "no failure");
}

}  // namespace
}  // namespace mirvel::citer::render
