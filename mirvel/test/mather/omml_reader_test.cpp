// The Office Math reader: preparing the text, the XML reader's refusals, and
// every element reader, checked on the expressions it builds.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "math_build.hpp"
#include "mirvel/mather/readers/omml.hpp"
#include "mirvel/mather/writers/tex.hpp"

namespace {

using namespace math_build;
namespace omml = mirvel::mather::readers::omml;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The expressions of a formula's content, or a failure naming the error.
Exps read(const std::string& inner) {
  auto result = omml::parse(wrap(inner));
  if (auto* error = std::get_if<omml::ParseError>(&result)) {
    ADD_FAILURE() << inner << ": " << error->message;
    return {};
  }
  return std::get<Exps>(result);
}

std::string error_of(const std::string& text) {
  auto result = omml::parse(text);
  if (auto* error = std::get_if<omml::ParseError>(&result)) return error->message;
  return "(no error)";
}

struct Case {
  const char* name;
  std::string omml;  // the formula's content
  Exps expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Exps got = read(c.omml);
    EXPECT_EQ(got, c.expected) << c.name
                               << "\n  got TeX: " << mirvel::mather::writers::tex::format(got)
                               << "\n  expected TeX: "
                               << mirvel::mather::writers::tex::format(c.expected);
  }
}

const std::string M = "xmlns:m=\"urn:tavlore:omml:m\"";
const std::string W = "xmlns:w=\"urn:tavlore:omml:w\"";

TEST(OmmlPrepare, DeclaresEveryPrefixOnTheWrapperAndEachFormula) {
  EXPECT_EQ(omml::prepare("<m:oMathPara><m:r><m:t>x</m:t></m:r></m:oMathPara>"),
            "<m:oMathPara " + M + "><m:r><m:t>x</m:t></m:r></m:oMathPara>");
  EXPECT_EQ(omml::prepare("<m:oMathPara><m:oMath><w:r/></m:oMath><m:oMath/></m:oMathPara>"),
            "<m:oMathPara " + M + " " + W + "><m:oMath " + M + " " + W +
                "><w:r/></m:oMath><m:oMath/></m:oMathPara>");
  // Prefixes in byte order; one seen only on an attribute after white space counts.
  EXPECT_EQ(omml::prepare("<m:oMathPara><m:r w:rsid=\"1\" A:b=\"2\"/></m:oMathPara>"),
            "<m:oMathPara xmlns:A=\"urn:tavlore:omml:A\" " + M + " " + W +
                "><m:r w:rsid=\"1\" A:b=\"2\"/></m:oMathPara>");
}

TEST(OmmlPrepare, SkipsReservedPrefixesAndLeavesOtherStartTags) {
  EXPECT_EQ(
      omml::prepare("<m:oMathPara><m:t xml:space=\"preserve\" xmlns:w=\"u\">x</m:t></m:oMathPara>"),
      "<m:oMathPara " + M + "><m:t xml:space=\"preserve\" xmlns:w=\"u\">x</m:t></m:oMathPara>");
  const std::string own = "<m:oMathPara xmlns:m=\"u\"><m:oMath ><m:r/></m:oMath ></m:oMathPara>";
  EXPECT_EQ(omml::prepare(own), own);
  EXPECT_EQ(read("<m:oMath>" + run("x") + "</m:oMath>"), Exps{id("x")});
}

TEST(OmmlPrepare, RemovesDrawingsWithTheirContent) {
  EXPECT_EQ(omml::prepare("<w:drawing>a\n<b>\n</w:drawing>x<w:drawing>c</w:drawing>y"), "xy");
  EXPECT_EQ(omml::prepare("<w:drawing>a</w:drawing></w:drawing>"), "</w:drawing>");
  EXPECT_EQ(omml::prepare("x<w:drawing>open"), "x<w:drawing>open");
  // A formula start tag inside a drawing goes with it; after a drawing that
  // is never closed, start tags are still declared on.
  EXPECT_EQ(omml::prepare("<m:oMathPara><w:drawing><m:oMath>a</w:drawing>b</m:oMathPara>"),
            "<m:oMathPara " + M + " " + W + ">b</m:oMathPara>");
  EXPECT_EQ(omml::prepare("<w:drawing>a</w:drawing><w:drawing><m:oMath>"),
            "<w:drawing><m:oMath " + M + " " + W + ">");
  // The prefixes are collected before the drawings go.
  EXPECT_EQ(omml::prepare("<m:oMathPara><w:drawing><wp:inline/></w:drawing></m:oMathPara>"),
            "<m:oMathPara " + M + " " + W + " xmlns:wp=\"urn:tavlore:omml:wp\"></m:oMathPara>");
  EXPECT_EQ(
      read(run("a") + "<w:drawing><wp:inline>" + run("b") + "</wp:inline></w:drawing>" + run("c")),
      (Exps{id("a"), id("c")}));
}

TEST(OmmlParse, RefusesWhatTheXmlReaderRefuses) {
  struct Refusal {
    const char* name;
    std::string text;
    const char* reason;
  };
  const Refusal refusals[] = {
      {"not XML", "x + 1", "syntax error"},
      {"empty", "", "no element found"},
      {"unbalanced tags", wrap("<m:r><m:t>x</m:r>"), "mismatched tag"},
      {"truncated", "<m:oMathPara><m:r><m:t>x", "no element found"},
      {"unknown prefix", wrap("<_p:r/>"), "an unknown namespace prefix"},
      {"prefix with a dot", wrap("<p.q:r/>"), "an unknown namespace prefix"},
      {"undeclared entity", wrap(run("&nbsp;")), "undefined entity"},
      {"document type", "<!DOCTYPE m [<!ENTITY a \"b\">]>" + wrap(""), "document type declaration"},
      {"attribute without value", wrap("<m:r m:val><m:t>x</m:t></m:r>"), "not well-formed"},
      {"two roots", wrap("") + wrap(""), "junk after document element"},
  };
  for (const Refusal& r : refusals) {
    const std::string message = error_of(r.text);
    EXPECT_EQ(message.rfind("Error parsing XML: ", 0), 0u) << r.name << ": " << message;
    EXPECT_NE(message.find(r.reason), std::string::npos) << r.name << ": " << message;
  }
  EXPECT_EQ(error_of(wrap("<m:r>\n<_x:y/>")),
            "Error parsing XML: an unknown namespace prefix at 2:1");
  // Predefined entities and character references are text like any other.
  EXPECT_EQ(read(run("&lt;&#x3B1;")), (Exps{op("<"), id("\u03B1")}));
}

TEST(OmmlParse, RefusesNestingDeeperThanFiveHundredLevels) {
  // The wrapper is the first level, the run and its text the last two.
  const std::string deepest = repeat("<m:e>", 497) + run("x") + repeat("</m:e>", 497);
  EXPECT_EQ(omml::parse(wrap(deepest)), (std::variant<Exps, omml::ParseError>(Exps{id("x")})));
  const std::string deeper = "<m:e>" + deepest + "</m:e>";
  EXPECT_EQ(
      error_of(wrap(deeper)).rfind("Error parsing XML: elements nested deeper than 500 levels", 0),
      0u);
  EXPECT_EQ(
      error_of(wrap(repeat("<m:e>", 100000))).rfind("Error parsing XML: elements nested deeper", 0),
      0u);
}

TEST(OmmlReader, ContainersAndUnknownElements) {
  check({
      {"two formulas in one paragraph",
       "<m:oMath>" + run("x") + "</m:oMath><m:oMath>" + run("y") + "</m:oMath>",
       {id("x"), id("y")}},
      {"text outside runs is ignored", "  x " + run("y") + "<!-- c --><?pi d?>", {id("y")}},
      {"pre-scripts, bookmarks and insertions vanish",
       el("sPre", el("e", run("a"))) + "<w:bookmarkStart w:id=\"0\"/>" + "<w:ins>" + run("b") +
           "</w:ins>" + run("c"),
       {id("c")}},
      {"hyperlinks are read like math",
       "<w:hyperlink><w:r><w:t>ab</w:t></w:r></w:hyperlink>",
       {id("a"), id("b")}},
      {"names are local, whatever the namespace",
       "<q:f xmlns:q=\"other\"><q:num>" + run("1") + "</q:num><den>" + run("2") + "</den></q:f>",
       {frac(num("1"), num("2"))}},
      {"names are case-sensitive", "<m:R><m:t>x</m:t></m:R><m:T>y</m:T>", {}},
  });
}

TEST(OmmlReader, FractionsBoxesAndScripts) {
  const std::string n = el("num", run("a")), d = el("den", run("b"));
  check({
      {"fraction", el("f", n + d), {frac(id("a"), id("b"))}},
      {"no bar",
       el("f", el("fPr", val("type", "noBar")) + n + d),
       {frac(id("a"), id("b"), FracKind::NoLine)}},
      {"linear fraction is a text-style fraction",
       el("f", el("fPr", val("type", "lin")) + n + d),
       {frac(id("a"), id("b"), FracKind::Inline)}},
      {"type without value", el("f", el("fPr", el("type")) + n + d), {frac(id("a"), id("b"))}},
      {"without a denominator", el("f", n), {}},
      {"two runs in the numerator",
       el("f", el("num", run("x") + run("y")) + d),
       {frac(group({id("x"), id("y")}), id("b"))}},
      {"empty numerator", el("f", el("num") + d), {frac(group(), id("b"))}},
      {"box", el("box", el("e", run("x"))), {id("x")}},
      {"border box", el("borderBox", el("e", run("x"))), {boxed(id("x"))}},
      {"empty border box", el("borderBox", el("e")), {boxed(group())}},
      {"border box without content", el("borderBox"), {}},
      {"superscript",
       el("sSup", el("e", run("x")) + el("sup", run("2"))),
       {sup(id("x"), num("2"))}},
      {"superscript without sup", el("sSup", el("e", run("x"))), {}},
      {"subscript", el("sSub", el("e", run("x")) + el("sub", run("i"))), {sub(id("x"), id("i"))}},
      {"sub-superscript in any order",
       el("sSubSup", el("sup", run("2")) + el("e", run("x")) + el("sub", run("i"))),
       {subsup(id("x"), id("i"), num("2"))}},
      {"only the first operand of a name counts",
       el("sSup", el("e", run("x")) + el("e", run("y")) + el("sup", run("2"))),
       {sup(id("x"), num("2"))}},
  });
}

TEST(OmmlReader, RunsAndText) {
  const std::string bold = "<m:rPr>" + val("sty", "b") + "</m:rPr>";
  check({
      {"number", run("12"), {num("12")}},
      {"decimal", run("1.5"), {num("1.5")}},
      {"not a decimal",
       run("1.") + run("1.2.3"),
       {num("1"), op("."), num("1"), op("."), num("2"), op("."), num("3")}},
      {"letters and digits", run("x12"), {id("x"), num("1"), num("2")}},
      {"other numerals", run("\u0663\u00B2"), {num("\u0663\u00B2")}},
      {"numeral among letters", run("x\u00B2"), {id("x"), op("\u00B2")}},
      {"function names",
       run("sin") + run("sinh") + run("limsup"),
       {fn("sin"), fn("sinh"), fn("limsup")}},
      {"not function names",
       run("Sin") + run("Lim"),
       {id("S"), id("i"), id("n"), id("L"), id("i"), id("m")}},
      {"a command kept from TeX", run("\\foo"), {id("\\foo")}},
      {"spaces",
       run(" ") + run("\u2003") + run("\u200B") + run("\u2009") + run("\u2000") + run("\u2004"),
       {space(2, 9), space(1, 1), space(-1, 6), space(1, 6), space(1, 2), space(5, 18)}},
      {"spaces of one run are one", run("\u2001\u2001"), {space(2, 1)}},
      {"zero-width space alone is nothing",
       el("sSup", el("e", run("\u200B")) + el("sup", run("2"))),
       {sup(group({}), num("2"))}},
      {"space and letter", run(" a"), {space(2, 9), id("a")}},
      {"letters, operators, accents",
       run("\u03B1+\u0302\u23DE\u23DF"),
       {id("\u03B1"), op("+"), acc("\u0302"), over_bracket("\u23DE"), under_bracket("\u23DF")}},
      {"styled letter stays as it is", run("\U0001D44E"), {id("\U0001D44E")}},
      {"unknown character is an operator", run("\u2603"), {op("\u2603")}},
      {"empty text", "<m:r><m:t></m:t></m:r>", {}},
      {"text starting with a comment", "<m:r><m:t><!--c-->x</m:t></m:r>", {}},
      {"bold run", "<m:r>" + bold + "<m:t>x</m:t></m:r>", {styled({id("x")}, MathFont::Bold)}},
      {"upright letter",
       "<m:r><m:rPr>" + val("sty", "p") + "</m:rPr><m:t>x</m:t></m:r>",
       {styled({id("x")}, MathFont::Normal)}},
      {"upright operator",
       "<m:r><m:rPr>" + val("sty", "p") + "</m:rPr><m:t>+</m:t></m:r>",
       {op("+")}},
      {"upright function name",
       "<m:r><m:rPr>" + val("sty", "p") + "</m:rPr><m:t>sin</m:t></m:r>",
       {fn("sin")}},
      {"slash overlay", run("\u2248\u0338"), {op("\u2248\u0338")}},
      {"later style wins",
       "<m:r><m:rPr>" + val("sty", "b") + val("sty", "i") + "</m:rPr><m:t>x</m:t></m:r>",
       {styled({id("x")}, MathFont::Italic)}},
      {"word-processing properties first",
       "<m:r><w:rPr/>" + bold + "<m:t>x</m:t></m:r>",
       {id("x")}},
      {"normal text",
       "<m:r><m:rPr><m:nor/></m:rPr><m:t>a b</m:t><m:t>c</m:t><m:t/></m:r>",
       {text("a bc")}},
      {"normal text with an off value",
       "<m:r><m:rPr><m:nor m:val=\"0\"/>" + val("sty", "b") + "</m:rPr><m:t>x</m:t></m:r>",
       {text("x", MathFont::Bold)}},
      {"normal text without text", "<m:r><m:rPr><m:nor/></m:rPr></m:r>", {text("")}},
      // Bold and italic of normal text in the word-processing properties.
      {"bold normal text",
       "<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:b/></w:rPr><m:t>x</m:t></m:r>",
       {text("x", MathFont::Bold)}},
      {"italic normal text",
       "<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:i w:val=\"1\"/></w:rPr><m:t>x</m:t></m:r>",
       {text("x", MathFont::Italic)}},
      {"bold italic normal text",
       "<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:b/><w:i/></w:rPr><m:t>x</m:t></m:r>",
       {text("x", MathFont::BoldItalic)}},
      {"normal text with bold switched off",
       "<m:r><m:rPr><m:nor/></m:rPr><w:rPr><w:b w:val=\"false\"/><w:i w:val=\"0\"/></w:rPr>"
       "<m:t>x</m:t></m:r>",
       {text("x")}},
      {"math style and word-processing italic join",
       "<m:r><m:rPr><m:nor/>" + val("sty", "b") + "</m:rPr><w:rPr><w:i/></w:rPr><m:t>x</m:t></m:r>",
       {text("x", MathFont::BoldItalic)}},
      {"word-processing bold outside normal text is not read",
       "<m:r><w:rPr><w:b/></w:rPr><m:t>x</m:t></m:r>",
       {id("x")}},
  });
}

TEST(OmmlReader, RunFonts) {
  struct Font {
    const char* script;
    const char* style;
    MathFont font;
  };
  const Font fonts[] = {
      {"script", "b", MathFont::BoldScript},
      {"script", "bi", MathFont::Script},
      {"fraktur", "b", MathFont::BoldFraktur},
      {"fraktur", "p", MathFont::Fraktur},
      {"monospace", "b", MathFont::Monospace},
      {"sans-serif", "b", MathFont::SansSerifBold},
      {"sans-serif", "i", MathFont::SansSerifItalic},
      {"sans-serif", "bi", MathFont::SansSerifBoldItalic},
      {"sans-serif", "p", MathFont::SansSerif},
      {"double-struck", "b", MathFont::DoubleStruck},
      {"roman", "bi", MathFont::BoldItalic},
      {"roman", "i", MathFont::Italic},
      {"", "b", MathFont::Bold},
      {"Script", "b", MathFont::Bold},
  };
  for (const Font& f : fonts) {
    const std::string r =
        "<m:r><m:rPr>" + val("scr", f.script) + val("sty", f.style) + "</m:rPr><m:t>x</m:t></m:r>";
    EXPECT_EQ(read(r), Exps{styled({id("x")}, f.font)}) << f.script << " " << f.style;
  }
}

TEST(OmmlReader, BarsAccentsLimitsPhantomsFunctions) {
  const std::string e = el("e", run("x"));
  check({
      {"bar below by default", el("bar", e), {under(id("x"), under_bracket("\u0332"), 0)}},
      {"bar on top",
       el("bar", el("barPr", val("pos", "top")) + e),
       {over(id("x"), over_bracket("\u0305"), 0)}},
      {"bar TOP is below",
       el("bar", el("barPr", val("pos", "TOP")) + e),
       {under(id("x"), under_bracket("\u0332"), 0)}},
      {"accent by default", el("acc", e), {over(id("x"), acc("\u0302"), 0)}},
      {"accent chr without value",
       el("acc", el("accPr", el("chr")) + e),
       {over(id("x"), acc("\u0302"), 0)}},
      {"empty accent", el("acc", el("accPr", val("chr", "")) + e), {over(id("x"), acc(""), 0)}},
      {"accent of two characters",
       el("acc", el("accPr", val("chr", "~~")) + e),
       {over(id("x"), acc("~~"), 0)}},
      {"accent without operand", el("acc"), {}},
      {"group character on top",
       el("groupChr", el("groupChrPr", val("chr", "\u23DE") + val("pos", "top")) + e),
       {over(id("x"), over_bracket("\u23DE"), 0)}},
      {"second chr wins",
       el("groupChr", el("groupChrPr", val("chr", "a") + val("chr", "b") + el("pos")) + e),
       {under(id("x"), under_bracket("b"), 0)}},
      {"lower limit", el("limLow", e + el("lim", run("n"))), {under(id("x"), id("n"), 1)}},
      {"upper limit", el("limUpp", e + el("lim", run("n"))), {over(id("x"), id("n"), 1)}},
      {"limit without lim", el("limLow", e), {}},
      {"phantom", el("phant", el("phantPr", val("show", "0")) + e), {phantom(id("x"))}},
      {"function", el("func", el("fName", run("sin")) + e), {fn("sin"), id("x")}},
      {"function without argument", el("func", el("fName", run("sin"))), {}},
      {"operand of two expressions",
       el("acc", el("e", run("ab"))),
       {over(group({id("a"), id("b")}), acc("\u0302"), 0)}},
      {"empty operand", el("phant", el("e")), {phantom(group())}},
  });
}

// Word processors leave out the group character's defaults: without chr and
// pos it is the bottom curly bracket below its operand.
TEST(OmmlReader, GroupCharacterTakesTheFormatsDefaults) {
  const std::string e = el("e", run("x"));
  check({
      {"no properties", el("groupChr", e), {under(id("x"), under_bracket("\u23DF"), 0)}},
      {"only the vertical alignment",
       el("groupChr", el("groupChrPr", val("vertJc", "top")) + e),
       {under(id("x"), under_bracket("\u23DF"), 0)}},
      {"only pos top",
       el("groupChr", el("groupChrPr", val("pos", "top")) + e),
       {over(id("x"), over_bracket("\u23DF"), 0)}},
      {"only a character",
       el("groupChr", el("groupChrPr", val("chr", "\u2192")) + e),
       {under(id("x"), under_bracket("\u2192"), 0)}},
  });
}

TEST(OmmlReader, RadicalsDelimitersNaryOperators) {
  const std::string e = el("e", run("x"));
  check({
      {"square root", el("rad", el("deg") + e), {sqrt_of(id("x"))}},
      {"hidden empty degree",
       el("rad", el("radPr", val("degHide", "1")) + el("deg") + e),
       {sqrt_of(id("x"))}},
      {"cube root", el("rad", el("deg", run("3")) + e), {root(num("3"), id("x"))}},
      {"root without degree", el("rad", e), {sqrt_of(id("x"))}},
      {"root without radicand", el("rad", el("deg", run("3"))), {}},
      {"parentheses", el("d", e), {delimited("(", ")", {item(id("x"))})}},
      {"begChr without value",
       el("d", el("dPr", el("begChr") + val("endChr", "]")) + e),
       {delimited("", "]", {item(id("x"))})}},
      {"no content", el("d"), {delimited("(", ")", {})}},
      {"three expressions",
       el("d", el("e", run("a+b"))),
       {delimited("(", ")", {item(id("a")), item(op("+")), item(id("b"))})}},
      {"one group is opened",
       el("d", el("e", el("box", el("e", run("ab"))))),
       {delimited("(", ")", {item(id("a")), item(id("b"))})}},
      {"integral",
       el("nary", el("sub", run("0")) + el("sup", run("1")) + e),
       {subsup(op("\u222B"), num("0"), num("1")), id("x")}},
      {"sum with limits under and over",
       el("nary", el("naryPr", val("chr", "\u2211") + val("limLoc", "undOvr")) +
                      el("sub", run("i")) + el("sup", run("n")) + e),
       {under_over(op("\u2211"), id("i"), id("n"), 1), id("x")}},
      {"sum without a location stacks its limits",
       el("nary",
          el("naryPr", val("chr", "\u2211")) + el("sub", run("i")) + el("sup", run("n")) + e),
       {under_over(op("\u2211"), id("i"), id("n"), 1), id("x")}},
      {"sum with limits beside",
       el("nary", el("naryPr", val("chr", "\u2211") + val("limLoc", "subSup")) +
                      el("sub", run("i")) + el("sup", run("n")) + e),
       {subsup(op("\u2211"), id("i"), id("n")), id("x")}},
      {"hidden limit is empty",
       el("nary",
          el("naryPr", val("supHide", "on")) + el("sub", run("0")) + el("sup", run("1")) + e),
       {subsup(op("\u222B"), num("0"), group()), id("x")}},
      {"empty operand",
       el("nary", el("sub") + el("sup") + el("e")),
       {subsup(op("\u222B"), group(), group())}},
      {"only a lower limit", el("nary", el("sub", run("i")) + e), {under(id("x"), id("i"), 1)}},
      {"only an upper limit", el("nary", el("sup", run("n")) + e), {over(id("x"), id("n"), 1)}},
      {"no limits", el("nary", e), {}},
      {"no operand", el("nary", el("sub", run("i")) + el("sup", run("n"))), {}},
  });
}

// A delimiter with several arguments keeps them all, each after the
// separator character.
TEST(OmmlReader, DelimiterKeepsEveryArgument) {
  check({
      {"default separator",
       el("d", el("e", run("a")) + el("e", run("b")) + el("e", run("c"))),
       {delimited("(", ")",
                  {item(id("a")), separator("|"), item(id("b")), separator("|"), item(id("c"))})}},
      {"own separator",
       el("d", el("dPr", val("sepChr", ",")) + el("e", run("a")) + el("e", run("b+c"))),
       {delimited("(", ")",
                  {item(id("a")), separator(","), item(id("b")), item(op("+")), item(id("c"))})}},
      {"empty separator and argument",
       el("d", el("dPr", val("sepChr", "")) + el("e", run("a")) + el("e")),
       {delimited("(", ")", {item(id("a")), separator("")})}},
  });
}

TEST(OmmlReader, MatricesAndEquationArrays) {
  const auto row = [](const std::string& a, const std::string& b) {
    return el("mr", el("e", run(a)) + el("e", run(b)));
  };
  const auto column = [](const std::string& jc) { return el("mc", el("mcPr", val("mcJc", jc))); };
  check({
      {"without properties",
       el("m", row("a", "b") + row("c", "d")),
       {matrix({1}, {{{id("a")}, {id("b")}}, {{id("c")}, {id("d")}}})}},
      {"column alignments",
       el("m", el("mPr",
                  el("mcs", column("left") + column("center") + el("mc", el("mcPr", el("mcJc")))) +
                      el("mcs", column("right") + column("Center"))) +
                   row("a", "b")),
       {matrix({0, 1, 2, 0}, {{{id("a")}, {id("b")}}})}},
      {"properties without columns", el("m", el("mPr") + el("mr")), {matrix({}, {{}})}},
      {"zero-width space is an empty cell",
       el("m", row("\u200B", "\u200Bx")),
       {matrix({1}, {{{}, {space(-1, 6), id("x")}}})}},
      {"equation array",
       el("eqArr", el("e", run("a&amp;=b")) + el("e", run("c")) + el("e", run("&amp;")) + el("e")),
       {matrix({2, 0}, {{{id("a")}, {op("="), id("b")}}, {{id("c")}}, {{}, {}}, {{}}})}},
      {"nested ampersand stays",
       el("eqArr", el("e", el("d", el("e", run("&amp;"))))),
       {matrix({2, 0}, {{{delimited("(", ")", {item(op("&"))})}}})}},
  });
}

}  // namespace

namespace {

// Spaces side by side in one run are summed; a long run of mixed widths
// keeps its sum in range instead of overflowing.
TEST(OmmlReader, LongRunsOfSpacesStayInRange) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\u2009\u2005\u2004";
  auto read = mirvel::mather::readers::omml::parse("<m:oMathPara><m:r><m:t>" + text +
                                                   "</m:t></m:r></m:oMathPara>");
  ASSERT_TRUE(std::holds_alternative<Exps>(read));
  double width = 0;
  for (const Exp& e : std::get<Exps>(read)) {
    const auto* space = std::get_if<Exp::Space>(&e);
    ASSERT_NE(space, nullptr);
    ASSERT_GT(space->denominator, 0);
    width += static_cast<double>(space->numerator) / space->denominator;
  }
  EXPECT_NEAR(width, 40.0 * (1.0 / 6 + 2.0 / 9 + 5.0 / 18), 1e-9);
}

}  // namespace
