// Formatting is stable: Markdown written by the formatter, read back by the
// Markdown parser and written again, comes out unchanged. The check needs the
// parser; until it is part of the build the test is skipped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast_build.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/parser.hpp"

namespace mirvel::formatter {
namespace {

using namespace ast_build;

struct StabilityCase {
  std::string name;
  Blocks blocks;
};

std::vector<StabilityCase> stability_cases() {
  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += "word" + std::to_string(i) + " ";
  return {
      {"escaping",
       {para(Inlines{str("a*b 1 < 2 x|y C# _x x_ snake_case &amp; a&b \\ ` $ ~ ^ >")}),
        para("1. x"), para("- x"), para("+ x"), para("1) x")}},
      {"emphasis spacing",
       {para({str("a"), emph({str("(x)")}), str("b "), strong({str("y")}), str(" "),
              strike({str("z")})})}},
      {"code", {para({code("a`b"), str(" "), code("x``y"), str(" "), code("plain")})}},
      {"code blocks",
       {code_block("x\n\ny\n", {"abc"}), code_block("```\ninside\n```"),
        code_block(std::string(90, '~'))}},
      {"headings", {header(1, words("One")), header(3, {str("a"), line_break(), str("b")})}},
      {"quotes and rules", {quote({para("a"), quote({para("b")}), code_block("c")}), rule()}},
      {"front matter", {raw("yaml", "title: x"), para("body")}},
      {"notes",
       {para({str("a"), note({para("x"), para("y")}), str(" b"),
              note({para({str("c"), note({para("inner")})})})}),
        para("after"), para({str("empty"), note({})})}},
      {"table", {table({cell("名前"), cell("b")}, {{cell("ccc"), cell("x|y")}, {cell("d")}})}},
      {"wrapping", {para(long_text), para({str(std::string(79, 'x')), line_break(), str("next")})}},
      {"lists",
       {bullets({{para("a"), para("b")}, {para("c"), bullets({{para("d")}})}}),
        ordered(9, {{para("x")}, {para("y")}}),
        bullets(
            {{para({str("☒"), space(), str("done")})}, {para({str("☐"), space(), str("open")})}})}},
      {"math and links",
       {para({math("x^2")}),
        para({str("a "), math("y"), str(" "), hyperlink(words("t"), "http://x.org"), str(" "),
              image({str("alt")}, "p.png")})}},
  };
}

TEST(FormatterStability, FormattingTheOutputAgainChangesNothing) {
  const std::vector<Options> all_options = {
      {}, {true, true, true, true}, {true, false, false, false}, {false, true, false, true}};
  for (const StabilityCase& c : stability_cases()) {
    for (const Options& options : all_options) {
      const std::string once = format(velmora::Pandoc{{}, c.blocks, {1, 20}}, options);
      const std::string twice = format(mirvel::parser::parse(once, false), options);
      EXPECT_EQ(twice, once) << "case: " << c.name << ", flags " << options.wrap
                             << options.tight_lists << options.code_backticks
                             << options.narrow_indents;
    }
  }
}

}  // namespace
}  // namespace mirvel::formatter
