// The tree the package reader builds for each formula gives the same TeX as
// the formula's markup read again as text: for the formulas of real Word
// documents, of a package our writer makes, and of crafted markup.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mather/omml_samples.hpp"
#include "mirvel/commands.hpp"
#include "mirvel/mather.hpp"
#include "ooxpack/reader/math.hpp"
#include "ooxpack/reader/read_zip.hpp"
#include "ooxpack/reader/xml_reader.hpp"
#include "shared_corpus.hpp"
#include "temp_dir.hpp"
#include "velmora/error.hpp"

namespace {

namespace fs = std::filesystem;
namespace xml_reader = ooxpack::reader::xml_reader;
using mirvel::test::TempDir;
using ooxpack::documents::elements::math::Math;

constexpr const char* MATH_NS = "http://schemas.openxmlformats.org/officeDocument/2006/math";
constexpr const char* WORD_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Every formula of a part, as the package reader reads it.
std::vector<Math> formulas_of(std::string_view part) {
  xml_reader::EventReader reader(part);
  std::vector<Math> formulas;
  for (xml_reader::Event e = reader.next_in_part(); e.kind != xml_reader::EventKind::EndDocument;
       e = reader.next_in_part()) {
    if (e.is_start(xml_reader::Namespace::Math, "oMath")) {
      formulas.push_back(ooxpack::reader::math::read(reader, e.attributes));
    }
  }
  return formulas;
}

// The TeX of a formula, or the failure that ends the conversion.
template <class Input>
std::string tex_or_failure(const Input& formula) {
  try {
    return mirvel::mather::omml_tex(formula);
  } catch (const velmora::Failure& failure) {
    return std::string("failure: ") + failure.what();
  }
}

std::string tex_of_text(const Math& formula) {
  return tex_or_failure(std::string_view("<m:oMathPara>" + formula.text + "</m:oMathPara>"));
}

// Checks each formula of the part; how many there were.
std::size_t expect_same_tex(std::string_view part) {
  const std::vector<Math> formulas = formulas_of(part);
  for (const Math& formula : formulas) {
    SCOPED_TRACE(formula.text);
    if (!formula.tree) {
      ADD_FAILURE() << "the formula has no tree";
      continue;
    }
    EXPECT_EQ(tex_or_failure(*formula.tree), tex_of_text(formula));
  }
  return formulas.size();
}

// The parts of a package that hold formulas.
std::size_t expect_same_tex_in_package(const std::string& bytes) {
  ooxpack::reader::read_zip::Archive archive(bytes, {});
  std::size_t formulas = 0;
  for (const char* part : {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml"}) {
    if (archive.contains(part)) formulas += expect_same_tex(archive.read(part));
  }
  return formulas;
}

// A part holding one formula of this inner markup, its prefixes declared.
std::string formula_part(const std::string& inner) {
  return std::string("<m:oMath xmlns:m=\"") + MATH_NS + "\" xmlns:w=\"" + WORD_NS +
         "\" xmlns:x=\"urn:x\">" + inner + "</m:oMath>";
}

// The inner markup of a sample in its "<m:oMathPara>" wrapper.
std::string unwrapped(const std::string& sample) {
  const std::size_t open = std::string_view("<m:oMathPara>").size();
  const std::size_t close = std::string_view("</m:oMathPara>").size();
  return sample.substr(open, sample.size() - open - close);
}

TEST(ReaderFormulaTree, WordDocumentsGiveTheSameTex) {
  const auto folder = mirvel::test::shared_corpus("docx");
  if (!folder) GTEST_SKIP() << "the shared corpus folder is absent";
  std::size_t packages = 0;
  for (const auto& entry : fs::directory_iterator(*folder)) {
    if (entry.path().extension() != ".docx") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++packages;
    expect_same_tex_in_package(mirvel::test::read_file(entry.path()));
  }
  EXPECT_GT(packages, 0u);
}

// Formulas of every construct kind in the places a formula can stand (a
// paragraph, a display, a list, a table, a note), written by our writer with
// its indented markup.
TEST(ReaderFormulaTree, OurWrittenPackageGivesTheSameTex) {
  const char* formulas[] = {
      "x_1^2 + \\alpha",
      "\\frac{a}{b} + \\dfrac{1}{2} + \\binom{n}{k}",
      "\\sqrt{x} + \\sqrt[3]{y}",
      "\\sum_{i=0}^{n} i + \\prod_{k} k + \\int_{0}^{1} f(x) \\, dx",
      "\\lim_{n \\to \\infty} a_{n}",
      "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
      "\\begin{cases} 1 & x > 0 \\\\ 0 & x \\le 0 \\end{cases}",
      "\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}",
      "\\left( \\frac{a}{b} \\middle| c \\right)",
      "\\hat{x} \\bar{y} \\vec{v} \\dot{a} \\overline{ab} \\underline{c}",
      "\\mathbf{x} \\mathbb{R} \\mathcal{L} \\mathrm{d} \\mathit{e}",
      "\\text{if } x < y \\quad \\sin x + \\log y + \\operatorname{sgn} z",
      "a \\xrightarrow{f} b \\Leftarrow c",
      "\\overbrace{a+b}^{n} \\underbrace{c}_{m}",
      "\\alpha \\leq \\beta \\neq \\gamma \\; \\& \\; < > \"",
  };
  std::string markdown;
  for (const char* tex : formulas) {
    markdown += std::string("Inline $") + tex + "$ with a note[^n].\n\n$$" + tex + "$$\n\n- $" +
                tex + "$\n\n| a | b |\n|---|---|\n| $" + tex + "$ | c |\n\n";
  }
  markdown += "[^n]: A note with $x^2$.\n";
  TempDir dir;
  const fs::path source = dir.path() / "in.md";
  const fs::path package = dir.path() / "out.docx";
  {
    std::FILE* file = std::fopen(source.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(markdown.data(), 1, markdown.size(), file);
    std::fclose(file);
  }
  mirvel::commands::run(
      {"mirvel", "write", source.string(), package.string(), dir.path().string()});
  EXPECT_GE(expect_same_tex_in_package(mirvel::test::read_file(package)), 4 * std::size(formulas));
}

TEST(ReaderFormulaTree, EveryConstructAndCharacterPlaceGivesTheSameTex) {
  std::size_t formulas = 0;
  for (const std::string& sample : omml_samples::constructs()) {
    formulas += expect_same_tex(formula_part(unwrapped(sample)));
  }
  for (const char* c : {"\u2211", "\u222B", "\u00B4", "\u23DE", "(", "&amp;", "&lt;"}) {
    for (const std::string& sample : omml_samples::character_places(c)) {
      formulas += expect_same_tex(formula_part(unwrapped(sample)));
    }
  }
  EXPECT_GT(formulas, 100u);
}

// Markup the package reader meets around formulas, inner markup of one m:oMath.
TEST(ReaderFormulaTree, CraftedMarkupGivesTheSameTex) {
  std::string deep = "<m:r><m:t>x</m:t></m:r>";
  // With m:r and m:t, as deep as a part allows below an m:oMath at its top.
  for (std::size_t i = 2; i < xml_reader::MAX_DEPTH - 1; ++i) deep = "<m:e>" + deep + "</m:e>";
  const std::string cases[] = {
      // Drawings: left out, the text on either side joined up.
      "<m:r><w:drawing><x:inline a=\"1\"><x:pic/></x:inline></w:drawing><m:t>x</m:t></m:r>",
      "<m:r><m:t>a<w:drawing><x:pic/></w:drawing>b</m:t></m:r>",
      "<m:sSup><m:e><w:drawing>t</w:drawing><m:r><m:t>x</m:t></m:r></m:e><m:sup>"
      "<m:r><m:t>2</m:t></m:r></m:sup></m:sSup>",
      // Processing instructions stay, comments go.
      "<m:r><m:t><?pi data?>x</m:t></m:r><m:r><m:t>a<?pi?>b</m:t></m:r>",
      "<?top?><m:r><m:t>a<!-- between -->b</m:t></m:r><!-- after -->",
      // CDATA merges with the text around it.
      "<m:r><m:t><![CDATA[a<b]]>c</m:t></m:r><m:r><m:t>d<![CDATA[]]>e<![CDATA[f]]></m:t></m:r>",
      // Attributes by local name, whatever their prefix; the first one counts.
      "<m:f><m:fPr><m:type x:val=\"noBar\" m:val=\"lin\"/></m:fPr><m:num><m:r><m:t>a</m:t></m:r>"
      "</m:num><m:den><m:r><m:t>b</m:t></m:r></m:den></m:f>",
      "<m:d><m:dPr><m:begChr val=\"[\"/><m:endChr m:val=\"&#9;&#10;&#13;&quot;\"/></m:dPr>"
      "<m:e><m:r><m:t>x</m:t></m:r></m:e></m:d>",
      // White space kept exactly.
      "<m:r><m:t xml:space=\"preserve\"> a\tb </m:t></m:r>\n  <m:r>\n    "
      "<m:t>&#13;&lt;&amp;&#x3B1;</m:t>\n  </m:r>\n",
      // Empty elements.
      "<m:r><m:t/></m:r><m:e/><m:f><m:num/><m:den/></m:f><m:r/>",
      // Other prefixes, and none, for Office Math.
      "<mm:r xmlns:mm=\"http://schemas.openxmlformats.org/officeDocument/2006/math\"><mm:t>y</mm:t>"
      "</mm:r><r xmlns=\"urn:default\"><t>z</t></r>",
      // Nested as deep as the reader goes.
      deep,
      // Nothing at all.
      "",
  };
  for (const std::string& inner : cases) {
    SCOPED_TRACE(inner.substr(0, 200));
    EXPECT_EQ(expect_same_tex(formula_part(inner)), 1u);
  }
  // One level deeper the part itself is refused, before any formula is
  // converted: no tree is ever deeper than its limit.
  EXPECT_ANY_THROW(formulas_of(formula_part("<m:e>" + deep + "</m:e>")));
}

// Where the text of a formula reads oddly, the tree reads soundly: the
// formula gives the TeX of the same formula without the oddity.
TEST(ReaderFormulaTree, OddMarkupReadsLikeItsPlainForm) {
  const std::pair<std::string, std::string> cases[] = {
      // A drawing inside a drawing is left out whole.
      {"<m:r><m:t>a<w:drawing><x:a><w:drawing/></x:a></w:drawing>b</m:t></m:r>",
       "<m:r><m:t>ab</m:t></m:r>"},
      // So is an empty drawing, one with attributes and one of another prefix.
      {"<m:r><m:t><w:drawing/>x</m:t></m:r>", "<m:r><m:t>x</m:t></m:r>"},
      {"<m:r><m:t><w:drawing x:id=\"1\"><x:a/></w:drawing>x</m:t></m:r>",
       "<m:r><m:t>x</m:t></m:r>"},
      {"<m:r><m:t><ww:drawing xmlns:ww=\"" + std::string(WORD_NS) + "\"/>x</m:t></m:r>",
       "<m:r><m:t>x</m:t></m:r>"},
      // CDATA is text, whatever it holds.
      {"<m:r><m:t><![CDATA[<m:oMath><w:drawing>a</w:drawing>]]></m:t></m:r>",
       "<m:r><m:t>&lt;m:oMath>&lt;w:drawing>a&lt;/w:drawing></m:t></m:r>"},
      // A prefix the text's declarations miss.
      {"<m-x:r xmlns:m-x=\"urn:y\"><m-x:t>x</m-x:t></m-x:r>", "<m:r><m:t>x</m:t></m:r>"},
  };
  for (const auto& [odd, plain] : cases) {
    SCOPED_TRACE(odd);
    const std::vector<Math> formula = formulas_of(formula_part(odd));
    const std::vector<Math> expected = formulas_of(formula_part(plain));
    ASSERT_EQ(formula.size(), 1u);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(tex_or_failure(*formula.front().tree), tex_of_text(expected.front()));
    EXPECT_TRUE(*formula.front().tree == *expected.front().tree);
  }
}

}  // namespace
