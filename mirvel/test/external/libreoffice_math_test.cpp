// Real formulas: LibreOffice writes a DOCX from a flat ODT whose formulas are
// given in its own formula language (StarMath), and the host reads it to
// Markdown. Every formula must come back as TeX that the TeX reader parses.
// Runs outside programs, hence the CTest label "external"; skipped without
// LibreOffice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

#include "mirvel/mather/readers/tex/parse.hpp"
#include "run_command.hpp"

namespace {

namespace fs = std::filesystem;

// StarMath text, then the TeX the reader writes for LibreOffice's Office Math.
const std::pair<const char*, std::string_view> FORMULAS[] = {
    {"{a} over {b}", "\\frac{a}{b}"},
    {"sqrt{x} + nroot{3}{y}", "\\sqrt{x} + \\sqrt[3]{y}"},
    {"x^2 + y_i", "x^{2} + y_{i}"},
    {"sum from{i=1} to{n} x_i", "\\sum_{i = 1}^{n} x_{i}"},
    {"int from 0 to 1 f(x) dx", "\\int_{0}^{1} f ( x ) d x"},
    {"lim from{n -> infinity} a_n", "\\lim_{n \\rightarrow \\infty} a_{n}"},
    {"left( matrix{a # b ## c # d} right)", "\\begin{pmatrix}a & b \\\\ c & d\\end{pmatrix}"},
    {"%alpha <= %beta <> %gamma", "\\alpha \\leq \\beta \\neq \\gamma"},
    {"abs{x} + overline{y} + hat{z}", "| x | + \\overline{y} + \\hat{z}"},
    {"func sin x + ln y", "\\sin x + \\ln y"},
    // LibreOffice writes a binomial as a column of two rows.
    {"binom{n}{k}", "\\begin{aligned}n \\\\ k\\end{aligned}"},
    {"{a+b} underbrace {n}", "\\underset{n}{\\underbrace{a + b}}"},
    {"left lbrace stack{1 # 0} right none", "\\begin{cases}1 \\\\ 0\\end{cases}"},
    {"bold x + ital y + \"text\"", "x + y + \\text{text}"},
};

std::string xml_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

std::string flat_odt() {
  std::string paragraphs;
  int i = 0;
  for (const auto& [starmath, tex] : FORMULAS) {
    paragraphs +=
        "<text:p>F" + std::to_string(i) + ": <draw:frame draw:name=\"f" + std::to_string(i) +
        "\" text:anchor-type=\"as-char\" svg:width=\"2cm\" svg:height=\"1cm\"><draw:object>"
        "<math:math><math:semantics><math:mrow/><math:annotation math:encoding=\"StarMath 5.0\">" +
        xml_escape(starmath) +
        "</math:annotation></math:semantics></math:math></draw:object>"
        "</draw:frame></text:p>\n";
    ++i;
  }
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:math="http://www.w3.org/1998/Math/MathML" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
)" + paragraphs +
         "</office:text></office:body></office:document>\n";
}

std::string parse_error(const std::string& tex) {
  mirvel::mather::readers::tex::parse::Parser parser(tex, true);
  auto result = parser.parse();
  if (auto* error = std::get_if<mirvel::mather::readers::tex::error::LatexError>(&result)) {
    return error->message();
  }
  return "";
}

TEST(LibreOfficeMath, FormulasWrittenByLibreOfficeReadBackAsTex) {
  if (run_command("command -v soffice >/dev/null 2>&1").first != 0)
    GTEST_SKIP() << "no LibreOffice";
  const fs::path dir = fs::temp_directory_path() / ("mirvel_lo_math_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "formulas.fodt") << flat_odt();
  const auto [status, log] =
      run_command("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                  " --headless --convert-to docx --outdir " + dir.string() + " " +
                  (dir / "formulas.fodt").string() + " 2>&1");
  ASSERT_TRUE(fs::exists(dir / "formulas.docx")) << log;
  const auto [read_status, markdown] =
      run_command(std::string(MIRVEL_HOST) + " read-format " + (dir / "formulas.docx").string() +
                  " - " + (dir / "media").string() + " 2>&1");
  ASSERT_EQ(read_status, 0) << markdown;
  int i = 0;
  for (const auto& [starmath, expected] : FORMULAS) {
    // "F<i>:" and the formula, inline ($) or on its own line ($$).
    const std::string label = "F" + std::to_string(i++) + ":";
    const std::size_t start = markdown.find(label);
    ASSERT_NE(start, std::string::npos) << starmath << "\n" << markdown;
    const std::size_t open = markdown.find('$', start);
    const std::size_t begin = markdown.find_first_not_of('$', open);
    ASSERT_NE(open, std::string::npos) << starmath << "\n" << markdown;
    const std::string tex = markdown.substr(begin, markdown.find('$', begin) - begin);
    EXPECT_FALSE(tex.empty()) << starmath;
    EXPECT_EQ(parse_error(tex), "") << starmath << " read as " << tex;
    EXPECT_EQ(tex, expected) << starmath;
  }
  fs::remove_all(dir);
}

}  // namespace
