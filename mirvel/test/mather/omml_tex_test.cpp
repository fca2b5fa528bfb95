// Office Math to TeX as the DOCX reader calls it: formulas the way word
// processors write them, failures, and hostile input.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "../work_count.hpp"
#include "math_build.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/mather.hpp"
#include "velmora/error.hpp"

namespace {

using namespace math_build;
using mirvel::mather::omml_tex;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The run of a word processor: its own properties beside the math ones.
std::string word_run(const std::string& t, const std::string& math_props = "") {
  return "<m:r>" + (math_props.empty() ? "" : "<m:rPr>" + math_props + "</m:rPr>") +
         "<w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr><m:t>" + t +
         "</m:t></m:r>";
}
const std::string CTRL =
    "<m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\"/><w:i/></w:rPr></m:ctrlPr>";

// The message of the failure omml_tex ends the conversion with.
std::string failure_of(const std::string& omml) {
  try {
    omml_tex(omml);
  } catch (const velmora::Failure& f) {
    return f.what();
  }
  return "(no failure)";
}

// The category the failure of reading the formula carries.
std::string_view category_of_failure(const std::string& omml) {
  try {
    omml_tex(omml);
  } catch (const mirvel::Failure& f) {
    return mirvel::classifier::name(f.category());
  }
  return "(no failure)";
}

TEST(OmmlTex, FormulasAsWordProcessorsWriteThem) {
  const std::pair<std::string, const char*> formulas[] = {
      {el("sSup", el("sSupPr", CTRL) + el("e", word_run("x")) + el("sup", word_run("2"))) +
           word_run("+") + word_run("1"),
       "x^{2} + 1"},
      {el("f", el("fPr", CTRL) + el("num", word_run("a") + word_run("+") + word_run("b")) +
                   el("den", word_run("2"))),
       "\\frac{a + b}{2}"},
      {el("nary", el("naryPr", val("chr", "\u2211") + val("limLoc", "undOvr") + CTRL) +
                      el("sub", word_run("i=1")) + el("sup", word_run("n")) +
                      el("e", el("sSub", el("e", word_run("x")) + el("sub", word_run("i"))))),
       "\\sum_{i = 1}^{n} x_{i}"},
      {el("func", el("funcPr", CTRL) + el("fName", word_run("sin", val("sty", "p"))) +
                      el("e", word_run("\u03B8"))),
       "\\sin \\theta"},
      {el("func", el("fName", el("limLow", el("e", word_run("lim", val("sty", "p"))) +
                                               el("lim", word_run("n\u2192\u221E")))) +
                      el("e", word_run("a"))),
       "\\lim_{n \\rightarrow \\infty} a"},
      {el("d",
          el("dPr", CTRL) + el("e", el("f", el("num", word_run("a")) + el("den", word_run("b"))))),
       "\\left( \\frac{a}{b} \\right)"},
      {el("rad", el("radPr", val("degHide", "1") + CTRL) + el("deg") + el("e", word_run("x"))),
       "\\sqrt{x}"},
      {el("groupChr", el("groupChrPr", CTRL) + el("e", word_run("a+b"))), "\\underbrace{a + b}"},
      {el("acc", el("accPr", val("chr", "\u20D7") + CTRL) + el("e", word_run("v"))), "\\vec{v}"},
      {el("d", el("dPr", val("begChr", "{") + val("endChr", "") + CTRL) +
                   el("e", el("eqArr", el("e", word_run("x,&amp;x\u22650")) +
                                           el("e", word_run("-x,&amp;x&lt;0"))))),
       "\\begin{cases}x , & x \\geq 0 \\\\ - x , & x < 0\\end{cases}"},
      {el("d", el("dPr", val("begChr", "[") + val("endChr", "]")) +
                   el("e", el("m", el("mr", el("e", word_run("1")) + el("e", word_run("0"))) +
                                       el("mr", el("e", word_run("0")) + el("e", word_run("1")))))),
       "\\begin{bmatrix}1 & 0 \\\\ 0 & 1\\end{bmatrix}"},
      {word_run("speed", "<m:nor/>") + word_run("=") + word_run("v"), "\\text{speed} = v"},
      {word_run("\U0001D465") + word_run("\u2009") + word_run("d") + word_run(" "), "x \\, d \\ "},
      {"", ""},
  };
  for (const auto& [inner, expected] : formulas)
    EXPECT_EQ(omml_tex(wrap(inner)), expected) << inner;
}

TEST(OmmlTex, UnreadableMathEndsTheConversion) {
  const std::string mismatched = wrap("<m:r><m:t>x</m:r>");
  EXPECT_EQ(failure_of(mismatched).rfind("Error parsing XML: mismatched tag", 0), 0u);
  EXPECT_EQ(category_of_failure(mismatched), name(mirvel::classifier::UNKNOWN));
  // A prefix nobody declared: a DOCX whose math cannot be read. The category
  // is made with the failure, the one its text reads as.
  const std::string unbound = failure_of(wrap("<_w:r/>"));
  EXPECT_EQ(unbound, "Error parsing XML: an unknown namespace prefix at 1:43");
  EXPECT_EQ(category_of_failure(wrap("<_w:r/>")), name(mirvel::classifier::INVALID_DOCX_FORMAT));
  EXPECT_EQ(mirvel::classifier::classify(unbound), mirvel::classifier::INVALID_DOCX_FORMAT);
}

// Every input gives TeX or the reader's failure; nothing else escapes.
bool reads_or_fails_cleanly(const std::string& omml) {
  try {
    omml_tex(omml);
    return true;
  } catch (const velmora::Failure& f) {
    return std::string_view(f.what()).rfind("Error parsing XML: ", 0) == 0;
  }
}

const std::string RICH = wrap(
    el("f", el("num", word_run("a")) + el("den", el("rad", el("deg") + el("e", word_run("x"))))) +
    el("nary", el("naryPr", val("chr", "\u222B")) + el("sub", word_run("0")) +
                   el("sup", word_run("1")) + el("e", word_run("f"))) +
    el("d", el("e", el("m", el("mr", el("e", word_run("1")))))) + word_run("&amp;", "<m:nor/>"));

TEST(OmmlTexHostile, TruncatedAndMutatedFormulas) {
  ASSERT_EQ(omml_tex(RICH),
            "\\frac{a}{\\sqrt{x}} \\int_{0}^{1} f \\begin{pmatrix}1\\end{pmatrix} \\text{\\&}");
  for (std::size_t length = 0; length < RICH.size(); ++length) {
    EXPECT_TRUE(reads_or_fails_cleanly(RICH.substr(0, length))) << length;
  }
  std::mt19937 random(16);
  const char alphabet[] = "<>/=\"' &;:mrtefx\x01\xff\xc3";
  for (int round = 0; round < 3000; ++round) {
    std::string mutated = RICH;
    for (int edits = 1 + round % 4; edits > 0; --edits) {
      mutated[random() % mutated.size()] = alphabet[random() % (sizeof alphabet - 1)];
    }
    EXPECT_TRUE(reads_or_fails_cleanly(mutated)) << mutated;
  }
  std::string noise(4096, '\0');
  for (int round = 0; round < 200; ++round) {
    for (char& c : noise) c = static_cast<char>(random());
    EXPECT_TRUE(reads_or_fails_cleanly(noise));
    EXPECT_TRUE(reads_or_fails_cleanly(wrap(noise)));
  }
}

TEST(OmmlTexHostile, OddButWellFormedInput) {
  const std::string e = el("e", run("x"));
  // Unknown elements in every position are left out with their content.
  const std::string unknown = "<m:zz>" + run("q") + "</m:zz>";
  const std::string everywhere =
      unknown + "<m:f>" + unknown + "<m:num>" + unknown + run("a") + "</m:num>" + unknown +
      "<m:den>" + run("b") + unknown + "</m:den></m:f>" + "<m:r>" + unknown + "<m:t>c</m:t>" +
      unknown + "</m:r>" + "<m:d>" + unknown + "<m:dPr>" + unknown + "</m:dPr>" + e + "</m:d>";
  EXPECT_EQ(omml_tex(wrap(everywhere)), "\\frac{a}{b} c ( x )");
  // Namespaces mixed and declared inside the formula; only local names count.
  EXPECT_EQ(
      omml_tex(wrap("<a:r xmlns:a=\"http://example.org/x\"><b:t xmlns:b=\"urn:y\">y</b:t></a:r>"
                    "<r xmlns=\"urn:z\"><t>z</t></r>")),
      "y z");
  // A property without its value takes the default.
  EXPECT_EQ(omml_tex(wrap(el("acc", el("accPr", "<m:chr/>") + e) +
                          el("d", el("dPr", "<m:begChr m:val=\"\"/>") + e))),
            "\\widehat{x} \\left. x \\right)");
}

// Work grows with the input, not faster (see work_count.hpp).
void expect_linear(const std::function<std::string(std::size_t)>& make, std::size_t size,
                   const char* name) {
  work_count::expect_linear([&](std::size_t k) { return make(k * size); },
                            [](const std::string& omml) { reads_or_fails_cleanly(omml); }, name);
}

TEST(OmmlTexHostile, LargeInputTakesLinearTime) {
  const std::string letter = run("x");
  EXPECT_EQ(omml_tex(wrap(repeat(letter, 100000))).size(), 2 * 100000 - 1);
  const std::string ten_mb(10 << 20, 'x');
  EXPECT_EQ(omml_tex(wrap(run(ten_mb.substr(0, 1 << 20)))).size(), 2 * (1 << 20) - 1);
  EXPECT_EQ(omml_tex(wrap("<m:r><m:rPr><m:nor/></m:rPr><m:t>" + ten_mb + "</m:t></m:r>")),
            "\\text{" + ten_mb + "}");
  EXPECT_EQ(omml_tex(wrap(run(std::string(10 << 20, '7')))).size(), std::size_t{10 << 20});

  expect_linear([&](std::size_t n) { return wrap(repeat(letter, n)); }, 20000, "sibling runs");
  expect_linear([](std::size_t n) { return wrap(run(std::string(n, 'y'))); }, 100000,
                "one long text");
  expect_linear(
      [](std::size_t n) {
        return wrap(repeat("<m:d><m:e>", 240) + run(std::string(n, 'z')) +
                    repeat("</m:e></m:d>", 240));
      },
      50000, "long text deep inside");
  expect_linear([](std::size_t n) { return wrap(repeat("<w:drawing>", n)); }, 100000,
                "unclosed drawings");
  expect_linear([](std::size_t n) { return wrap(repeat(" a:", n)); }, 100000, "prefix-like text");
}

}  // namespace
