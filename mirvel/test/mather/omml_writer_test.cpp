#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "exp_show.hpp"
#include "mirvel/mather.hpp"
#include "mirvel/mather/readers/tex/parse.hpp"
#include "mirvel/mather/writers/omml.hpp"

namespace {

using mirvel::mather::ast::Either;
using mirvel::mather::ast::Exp;
using mirvel::mather::ast::Exps;
using mirvel::mather::ast::FracKind;
using mirvel::mather::ast::MathFont;
using namespace mirvel::mather::writers::omml;

Exp id(std::string t) {
  return Exp::Identifier{std::move(t)};
}
Exp group(Exps items) {
  return Exp::Group{std::move(items)};
}

// The OMML of one formula's TeX, or the failure text.
std::string omml(std::string_view tex) {
  auto result = mirvel::mather::tex_omml(tex);
  if (auto* error = std::get_if<mirvel::mather::TexError>(&result))
    return "error: " + error->message;
  return std::get<std::string>(result);
}

// Office Math text on one line: tags with their attributes, no indentation.
std::string compact(std::string_view text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    if (c == '\n') {
      line_start = true;
    } else if (!(line_start && c == ' ')) {
      line_start = false;
      out += c;
    }
  }
  return out;
}

// The content of m:oMath on one line.
std::string inner(std::string_view tex) {
  std::string text = omml(tex);
  auto start = text.find("<m:oMath>");
  auto end = text.rfind("</m:oMath>");
  if (start == std::string::npos || end == std::string::npos) return text;
  return compact(std::string_view(text).substr(start + 9, end - start - 9));
}

TEST(OmmlDocument, WorkedExampleMatchesTheGoldenFile) {
  // Golden file written by hand from the expected layout; regenerate never.
  std::ifstream in(std::string(MIRVEL_TEST_DATA) + "/golden/x_squared.omml.xml", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(omml("x^2"), golden.str());
}

TEST(OmmlDocument, EmptyFormulaAndFailures) {
  const std::string empty =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<m:oMathPara xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">\n"
      "  <m:oMathParaPr>\n    <m:jc m:val=\"center\" />\n  </m:oMathParaPr>\n"
      "  <m:oMath />\n</m:oMathPara>";
  EXPECT_EQ(omml(""), empty);
  EXPECT_EQ(omml("  "), empty);
  EXPECT_EQ(omml("{x"),
            "error: The token \"RBrace\" is expected, but the token \"EOF\" is found.\"");
  EXPECT_EQ(inner("a<b"),
            "<m:r><m:t>a</m:t></m:r><m:r><m:rPr><m:sty m:val=\"p\" "
            "/></m:rPr><m:t>&lt;</m:t></m:r><m:r><m:t>b</m:t></m:r>");
}

// The DOCX writer's formula is the content of the document's m:oMath, byte
// for byte, written without the document: formulas whose Office Math is
// short and long beside their TeX (so that the text outgrows the room
// reserved for it), an empty one and one that does not parse.
TEST(OmmlContent, IsTheContentOfTheDocumentsMathElement) {
  const char* const formulas[] = {
      "",
      "x^2",
      "\\sum_{i=1}^{n} x_i",
      "\\text{a & b}",
      "\\sqrt x",
      "\\begin{matrix}a&b\\\\c&d\\end{matrix}",
      "\\left( \\frac{u}{v} \\middle| w \\right)",
      "{x",
  };
  for (const char* tex : formulas) {
    const std::string document = omml(tex);
    auto content = mirvel::mather::tex_omath_content(tex);
    if (auto* error = std::get_if<mirvel::mather::TexError>(&content)) {
      EXPECT_EQ("error: " + error->message, document) << tex;
      continue;
    }
    const std::size_t start = document.find("<m:oMath>");
    const std::size_t end = document.rfind("</m:oMath>");
    const std::string expected =
        start == std::string::npos ? "" : document.substr(start + 9, end - start - 9);
    EXPECT_EQ(std::get<std::string>(content), expected) << tex;
  }
}

TEST(OmmlContent, HugeFormulaGrowsPastTheRoomReservedAhead) {
  const std::string text((1 << 20) + 1000, 'a');
  auto content = mirvel::mather::tex_omath_content("\\text{" + text + "}");
  ASSERT_TRUE(std::holds_alternative<std::string>(content));
  EXPECT_EQ(std::get<std::string>(content),
            "\n    <m:r>\n      <m:rPr>\n        <m:nor />\n      </m:rPr>\n      <m:t>" + text +
                "</m:t>\n    </m:r>\n  ");
}

struct Row {
  std::string_view tex;
  std::string_view omml;
};

TEST(OmmlMapping, ConstructsOfTeX) {
  const Row rows[] = {
      {"{}", "<m:r><m:t>\u200B</m:t></m:r>"},
      {"\\foo", "<m:r><w:rPr><w:color w:val=\"FF0000\" /></w:rPr><m:t>\\foo</m:t></m:r>"},
      {"12", "<m:r><m:t>12</m:t></m:r>"},
      {"\\sin", "<m:r><m:rPr><m:sty m:val=\"p\" /></m:rPr><m:t>sin</m:t></m:r>"},
      {"\\, \\: \\; \\quad \\qquad \\!",
       "<m:r><m:t>\u2009</m:t></m:r><m:r><m:t>\u2005</m:t></m:r><m:r><m:t>\u2004</m:t></m:r>"
       "<m:r><m:t>\u2001</m:t></m:r><m:r><m:t>\u2001\u2001</m:t></m:r><m:r><m:t>\u200B</m:t></"
       "m:r>"},
      {"\\tfrac xy",
       "<m:f><m:fPr><m:type m:val=\"lin\" "
       "/></m:fPr><m:num><m:r><m:t>x</m:t></m:r></m:num><m:den><m:r><m:t>y</m:t></m:r></m:den></"
       "m:f>"},
      {"\\sqrt x",
       "<m:rad><m:radPr><m:degHide m:val=\"on\" /></m:radPr><m:deg "
       "/><m:e><m:r><m:t>x</m:t></m:r></m:e></m:rad>"},
      {"\\sqrt[3]x",
       "<m:rad><m:deg><m:r><m:t>3</m:t></m:r></m:deg><m:e><m:r><m:t>x</m:t></m:r></m:e></m:rad>"},
      {"()",
       "<m:d><m:dPr><m:begChr m:val=\"(\" /><m:sepChr m:val=\"\" /><m:endChr m:val=\")\" /><m:grow "
       "/></m:dPr><m:e><m:r><m:t>\u200B</m:t></m:r></m:e></m:d>"},
      {"\\sum_{i}^{n} x",
       "<m:nary><m:naryPr><m:chr m:val=\"∑\" /><m:limLoc m:val=\"undOvr\" /><m:subHide "
       "m:val=\"off\" /><m:supHide m:val=\"off\" /></m:naryPr>"
       "<m:sub><m:r><m:t>i</m:t></m:r></m:sub><m:sup><m:r><m:t>n</m:t></m:r></"
       "m:sup><m:e><m:r><m:t>x</m:t></m:r></m:e></m:nary>"},
      {"\\sum_{i} x",
       "<m:nary><m:naryPr><m:chr m:val=\"∑\" /><m:limLoc m:val=\"undOvr\" /><m:subHide "
       "m:val=\"off\" /><m:supHide m:val=\"on\" /></m:naryPr>"
       "<m:sub><m:r><m:t>i</m:t></m:r></m:sub><m:sup><m:r><m:t>\u200B</m:t></m:r></"
       "m:sup><m:e><m:r><m:t>x</m:t></m:r></m:e></m:nary>"},
      {"\\int_0^1 f",
       "<m:nary><m:naryPr><m:chr m:val=\"∫\" /><m:limLoc m:val=\"subSup\" /><m:subHide "
       "m:val=\"off\" /><m:supHide m:val=\"off\" /></m:naryPr>"
       "<m:sub><m:r><m:t>0</m:t></m:r></m:sub><m:sup><m:r><m:t>1</m:t></m:r></"
       "m:sup><m:e><m:r><m:t>f</m:t></m:r></m:e></m:nary>"},
      {"\\overbrace{x}",
       "<m:groupChr><m:groupChrPr><m:chr m:val=\"⏞\" /><m:pos m:val=\"top\" /><m:vertJc "
       "m:val=\"bot\" /></m:groupChrPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:groupChr>"},
      {"\\overline{x}",
       "<m:bar><m:barPr><m:pos m:val=\"top\" "
       "/></m:barPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:bar>"},
      {"\\underline{x}",
       "<m:bar><m:barPr><m:pos m:val=\"bot\" "
       "/></m:barPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:bar>"},
      {"\\underbrace{x}",
       "<m:limLow><m:e><m:r><m:t>x</m:t></m:r></m:e><m:lim><m:r><m:rPr><m:sty m:val=\"p\" "
       "/></m:rPr><m:t>⏟</m:t></m:r></m:lim></m:limLow>"},
      {"\\hat x",
       "<m:acc><m:accPr><m:chr m:val=\"^\" /></m:accPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:acc>"},
      {"\\xrightarrow[a]{b}",
       "<m:limLow><m:e><m:limUpp><m:e><m:r><m:rPr><m:sty m:val=\"p\" "
       "/></m:rPr><m:t>→</m:t></m:r></m:e><m:lim><m:r><m:t>b</m:t></m:r></m:lim></m:limUpp></"
       "m:e><m:lim><m:r><m:t>a</m:t></m:r></m:lim></m:limLow>"},
      {"\\phantom x\\boxed y",
       "<m:phant><m:phantPr><m:show m:val=\"off\" "
       "/></m:phantPr><m:e><m:r><m:t>x</m:t></m:r></m:e></m:phant><m:borderBox><m:e><m:r><m:t>y</"
       "m:t></m:r></m:e></m:borderBox>"},
      {"\\begin{matrix}x&\\end{matrix}",
       "<m:m><m:mPr><m:baseJc m:val=\"center\" /><m:plcHide m:val=\"on\" "
       "/><m:mcs><m:mc><m:mcPr><m:count m:val=\"1\" /><m:mcJc m:val=\"center\" /></m:mcPr></m:mc>"
       "<m:mc><m:mcPr><m:count m:val=\"1\" /><m:mcJc m:val=\"center\" "
       "/></m:mcPr></m:mc></m:mcs></m:mPr><m:mr><m:e><m:r><m:t>x</m:t></m:r></"
       "m:e><m:e><m:r><m:t>\u200B</m:t></m:r></m:e></m:mr></m:m>"},
      {"\\text{if}", "<m:r><m:rPr><m:nor /></m:rPr><m:t>if</m:t></m:r>"},
      // Beside m:nor the schema allows no style: normal text is bold and
      // italic in the word-processing run properties.
      {"\\textbf{a}", "<m:r><m:rPr><m:nor /></m:rPr><w:rPr><w:b /></w:rPr><m:t>a</m:t></m:r>"},
      {"\\textit{a}", "<m:r><m:rPr><m:nor /></m:rPr><w:rPr><w:i /></w:rPr><m:t>a</m:t></m:r>"},
      {"\\boldsymbol{\\text{a}}",
       "<m:r><m:rPr><m:nor /></m:rPr><w:rPr><w:b /><w:i /></w:rPr><m:t>a</m:t></m:r>"},
      {"\\mathbf{\\textit{a}}",
       "<m:r><m:rPr><m:nor /></m:rPr><w:rPr><w:b /></w:rPr><m:t>a</m:t></m:r>"},
      {"\\mathbf{x^2}",
       "<m:sSup><m:e><m:r><m:t>x</m:t></m:r></m:e><m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup>"},
      // Styled letters side by side are one run.
      {"\\mathbf{x y}", "<m:r><m:rPr><m:sty m:val=\"b\" /></m:rPr><m:t>xy</m:t></m:r>"},
      // One m:rPr per run: the newer font replaces the old style; m:nor stays,
      // and beside it neither a script nor the plain style.
      {"\\mathbf{+}", "<m:r><m:rPr><m:sty m:val=\"b\" /></m:rPr><m:t>+</m:t></m:r>"},
      {"\\mathbfcal{\\mathsf{x}}",
       "<m:r><m:rPr><m:scr m:val=\"script\" /><m:sty m:val=\"b\" /></m:rPr><m:t>x</m:t></m:r>"},
      {"\\mathbb{\\text{a}}", "<m:r><m:rPr><m:nor /></m:rPr><m:t>a</m:t></m:r>"},
      {"\\mathbf{\\foo}",
       "<m:r><m:rPr><m:sty m:val=\"b\" /></m:rPr><w:rPr><w:color w:val=\"FF0000\" "
       "/></w:rPr><m:t>\\foo</m:t></m:r>"},
  };
  for (const Row& row : rows) EXPECT_EQ(inner(row.tex), row.omml) << "TeX: " << row.tex;
}

TEST(OmmlMapping, DelimitersWithSeparators) {
  const std::string R = "<m:r><m:t>";
  const std::string E = "</m:t></m:r>";
  Exp d = Exp::Delimited{"|",
                         "|",
                         {Either::Right{id("x")}, Either::Left{"|"}, Either::Right{id("y")},
                          Either::Left{"‖"}, Either::Right{id("z")}}};
  // The first separator is written; every segment is one m:e.
  EXPECT_EQ(compact(format_exp(d)),
            "<m:d><m:dPr><m:begChr m:val=\"|\" /><m:sepChr m:val=\"|\" /><m:endChr m:val=\"|\" "
            "/><m:grow /></m:dPr><m:e>" +
                R + "x" + E + "</m:e><m:e>" + R + "y" + E + "</m:e><m:e>" + R + "z" + E +
                "</m:e></m:d>");
  Exp open_only = Exp::Delimited{"", ")", {Either::Right{id("x")}}};
  EXPECT_NE(format_exp(open_only).find("<m:begChr m:val=\"\" />"), std::string::npos);
  // A segment of empty groups only is the placeholder; one of several is left out.
  Exp empties = Exp::Delimited{"(",
                               ")",
                               {Either::Right{group({})}, Either::Left{"|"},
                                Either::Right{group({})}, Either::Right{id("y")}}};
  EXPECT_NE(compact(format_exp(empties))
                .find("<m:e>" + R + "\u200B" + E + "</m:e><m:e>" + R + "y" + E + "</m:e>"),
            std::string::npos)
      << format_exp(empties);
}

TEST(OmmlMapping, SpaceWidthBounds) {
  struct Width {
    std::int32_t numerator;
    const char* text;
  };
  const Width widths[] = {{17, "\u2009"},  {18, "\u2005"},        {23, "\u2005"},
                          {24, "\u2004"},  {50, "\u2004"},        {51, "\u2001"},
                          {180, "\u2001"}, {181, "\u2001\u2001"}, {0, "\u200B"}};
  for (const Width& w : widths) {
    EXPECT_EQ(compact(format_exp(Exp::Space{w.numerator, 100})),
              std::string("<m:r><m:t>") + w.text + "</m:t></m:r>")
        << w.numerator;
  }
}

TEST(OmmlMapping, NonOperatorPairIsWrittenAsItsMembers) {
  const std::string text =
      compact(format_exp(group({Exp(Exp::SubSup{id("f"), id("a"), id("b")}), id("x")})));
  EXPECT_TRUE(text.starts_with("<m:sSubSup><m:e><m:r><m:t>f</m:t>")) << text;
  EXPECT_TRUE(text.ends_with("</m:sSubSup><m:r><m:t>x</m:t></m:r>")) << text;
}

TEST(OmmlEscaping, TextAndAttributes) {
  Exp d = Exp::Delimited{"a\"'<>&\n\r", ")", {Either::Right{id("<&>\"'")}}};
  std::string text = format_exp(d);
  EXPECT_NE(text.find("m:val=\"a&quot;&apos;&lt;&gt;&amp;&#xA;&#xD;\""), std::string::npos) << text;
  EXPECT_NE(text.find("<m:t>&lt;&amp;&gt;\"'</m:t>"), std::string::npos) << text;
  EXPECT_EQ(compact(format_exp(Exp::Number{""})), "<m:r><m:t></m:t></m:r>");
}

// What XML forbids (C0 controls but tab, line feed and carriage return;
// U+FFFE, U+FFFF) is dropped wherever the formula puts it, and a lone
// backslash at the end is a command without meaning: red text of its own.
TEST(OmmlEscaping, CharactersXmlForbidsAreDropped) {
  Exp d = Exp::Delimited{"(\x01\x1F",
                         "\xEF\xBF\xBE)",
                         {Either::Right{id("a\x08"
                                           "b\xEF\xBF\xBF")}}};
  const std::string text = format_exp(d);
  EXPECT_NE(text.find("<m:begChr m:val=\"(\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<m:endChr m:val=\")\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<m:t>ab</m:t>"), std::string::npos) << text;
  struct Row {
    std::string_view tex;
    std::string omml;
  };
  const std::string red = "<m:r><w:rPr><w:color w:val=\"FF0000\" /></w:rPr><m:t>\\</m:t></m:r>";
  const std::string nor = "<m:r><m:rPr><m:nor /></m:rPr><m:t>pq</m:t></m:r>";
  const Row rows[] = {
      {"x\x01y",
       "<m:r><m:t>x</m:t></m:r><m:r><m:rPr><m:sty m:val=\"p\" /></m:rPr><m:t></m:t></m:r>"
       "<m:r><m:t>y</m:t></m:r>"},
      {"\\text{p\x02q}", nor},
      {"\\text{p\x02q}\\", nor + red},
      {"x \\", "<m:r><m:t>x</m:t></m:r>" + red},
      {"\\", red},
  };
  for (const Row& row : rows) EXPECT_EQ(inner(row.tex), row.omml) << "TeX: " << row.tex;
}

TEST(OmmlLayout, IndentedTwoSpacesALevelWithEmptyElementsAsEmptyTags) {
  // An m:e whose content writes nothing (a group of empty groups) is an empty tag.
  EXPECT_EQ(format_exp(Exp::Subscript{id("x"), group({group({}), group({})})}),
            "\n<m:sSub>\n  <m:e>\n    <m:r>\n      <m:t>x</m:t>\n    </m:r>\n  </m:e>\n  "
            "<m:sub />\n</m:sSub>");
}

// Deep enough that the indentation outgrows the line it is mostly copied from.
TEST(OmmlLayout, EveryLineIndentedByItsLevelAtAnyDepth) {
  std::string tex;
  for (int i = 0; i < 12; ++i) tex += "\\sqrt{";
  tex += "x" + std::string(12, '}');
  const auto content = mirvel::mather::tex_omath_content(tex);
  ASSERT_TRUE(std::holds_alternative<std::string>(content));
  std::istringstream lines(std::get<std::string>(content));
  std::string line;
  std::getline(lines, line);  // the content starts with a line break
  std::size_t level = 2;
  std::size_t deepest = 0;
  while (std::getline(lines, line)) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) {
      EXPECT_EQ(line.size(), 2u) << "the indentation of </m:oMath>";
      break;
    }
    const std::string_view tag = std::string_view(line).substr(indent);
    if (tag.starts_with("</")) --level;
    EXPECT_EQ(indent, 2 * level) << line;
    deepest = std::max(deepest, indent);
    if (!tag.ends_with("/>") && tag.find("</") == std::string_view::npos) ++level;
  }
  EXPECT_EQ(level, 2u);
  EXPECT_GT(deepest, 40u);
}

}  // namespace

namespace {

// Structures of real formulas: the Office Math each one is written as.
TEST(OmmlMapping, StructuresOfRealFormulas) {
  const std::string R = "<m:r><m:t>";
  const std::string E = "</m:t></m:r>";
  const std::string UP = "<m:r><m:rPr><m:sty m:val=\"p\" /></m:rPr><m:t>";
  struct OwnedRow {
    std::string tex;
    std::string omml;
  };
  const OwnedRow rows[] = {
      // A script after a construct belongs to the whole of it.
      {"\\frac{a}{b}^2", "<m:sSup><m:e><m:f><m:fPr><m:type m:val=\"bar\" /></m:fPr><m:num>" + R +
                             "a" + E + "</m:num><m:den>" + R + "b" + E +
                             "</m:den></m:f></m:e><m:sup>" + R + "2" + E + "</m:sup></m:sSup>"},
      {"\\overline{x}^2", "<m:sSup><m:e><m:bar><m:barPr><m:pos m:val=\"top\" /></m:barPr><m:e>" +
                              R + "x" + E + "</m:e></m:bar></m:e><m:sup>" + R + "2" + E +
                              "</m:sup></m:sSup>"},
      // A braced script keeps its own scripts.
      {"e^{\\psi_1}", "<m:sSup><m:e>" + R + "e" + E + "</m:e><m:sup><m:sSub><m:e>" + R + "ψ" + E +
                          "</m:e><m:sub>" + R + "1" + E + "</m:sub></m:sSub></m:sup></m:sSup>"},
      // Text is text.
      {"\\text{(1) a-b}", "<m:r><m:rPr><m:nor /></m:rPr><m:t>(1) a-b</m:t></m:r>"},
      {"\\text{if $x$}", "<m:r><m:rPr><m:nor /></m:rPr><m:t>if </m:t></m:r>" + R + "x" + E},
      // Negated relations, the tilde relation.
      {"\\not\\in \\not= \\not\\approx", UP + "∉" + E + UP + "≠" + E + UP + "≉" + E},
      {"\\not a", UP + "a\u0338" + E},
      {"a \\sim b", R + "a" + E + UP + "\u223C" + E + R + "b" + E},
      // A \middle bar separates.
      {"\\left( a \\middle| b \\right)",
       "<m:d><m:dPr><m:begChr m:val=\"(\" /><m:sepChr m:val=\"|\" /><m:endChr m:val=\")\" "
       "/><m:grow /></m:dPr><m:e>" +
           R + "a" + E + "</m:e><m:e>" + R + "b" + E + "</m:e></m:d>"},
      // An integral with one limit is n-ary.
      {"\\int_X f",
       "<m:nary><m:naryPr><m:chr m:val=\"∫\" /><m:limLoc m:val=\"subSup\" /><m:subHide "
       "m:val=\"off\" /><m:supHide m:val=\"on\" /></m:naryPr><m:sub>" +
           R + "X" + E + "</m:sub><m:sup>" + R + "\u200B" + E + "</m:sup><m:e>" + R + "f" + E +
           "</m:e></m:nary>"},
      // An empty base, and delimiters that were refused.
      {"{}^{2}x", "<m:sSup><m:e>" + R + "\u200B" + E + "</m:e><m:sup>" + R + "2" + E +
                      "</m:sup></m:sSup>" + R + "x" + E},
      {"\\left\\lvert x \\right\\rvert",
       "<m:d><m:dPr><m:begChr m:val=\"|\" /><m:sepChr m:val=\"\" /><m:endChr m:val=\"|\" "
       "/><m:grow /></m:dPr><m:e>" +
           R + "x" + E + "</m:e></m:d>"},
      {"\\left\\uparrow x \\right.",
       "<m:d><m:dPr><m:begChr m:val=\"↑\" /><m:sepChr m:val=\"\" /><m:endChr m:val=\"\" "
       "/><m:grow /></m:dPr><m:e>" +
           R + "x" + E + "</m:e></m:d>"},
      {"\\mathop{T}\\limits_a",
       "<m:limLow><m:e>" + R + "T" + E + "</m:e><m:lim>" + R + "a" + E + "</m:lim></m:limLow>"},
      {"\\mathrm{Tr}", UP + "Tr" + E},
  };
  for (const OwnedRow& row : rows) EXPECT_EQ(inner(row.tex), row.omml) << "TeX: " << row.tex;
}

}  // namespace
