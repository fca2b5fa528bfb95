// Hostile and huge Markdown: the parser must return a document in time linear
// in the input, never crash, overflow the stack or nest the result without
// bound.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <type_traits>

#include "mirvel/parser.hpp"
#include "mirvel/pipeline.hpp"
#include "work_count.hpp"

namespace {

using velmora::Blocks;
using velmora::Inlines;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct Shape {
  int depth = 0;
  std::string text;  // all Str, Code, Math and raw text
};

void measure(const Blocks& blocks, int depth, Shape& shape);

void measure(const Inlines& inlines, int depth, Shape& shape) {
  shape.depth = std::max(shape.depth, depth);
  for (const auto& inline_ : inlines) {
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, velmora::Str> || std::is_same_v<T, velmora::Code> ||
                        std::is_same_v<T, velmora::Math> || std::is_same_v<T, velmora::RawInline>) {
            shape.text += x.text;
          } else if constexpr (std::is_same_v<T, velmora::Note>) {
            measure(x.content, depth + 1, shape);
          } else if constexpr (requires { x.content; }) {
            measure(x.content, depth + 1, shape);
          }
        },
        static_cast<const velmora::InlineVariant&>(inline_));
  }
}

void measure(const Blocks& blocks, int depth, Shape& shape) {
  shape.depth = std::max(shape.depth, depth);
  for (const auto& block : blocks) {
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, velmora::OrderedList> ||
                        std::is_same_v<T, velmora::BulletList>) {
            for (const auto& item : x.items) measure(item, depth + 1, shape);
          } else if constexpr (std::is_same_v<T, velmora::Table>) {
            for (const auto& cell : *x.header) measure(cell, depth + 1, shape);
            for (const auto& row : *x.rows) {
              for (const auto& cell : row) measure(cell, depth + 1, shape);
            }
          } else if constexpr (std::is_same_v<T, velmora::CodeBlock> ||
                               std::is_same_v<T, velmora::RawBlock>) {
            shape.text += x.text;
          } else if constexpr (requires { x.content; }) {
            measure(x.content, depth + 1, shape);
          }
        },
        static_cast<const velmora::BlockVariant&>(block));
  }
}

// A hostile input of k units (k is 1 or 2: the check compares both sizes).
struct Hostile {
  const char* name;
  std::function<std::string(std::size_t k)> make;
  const char* must_keep;  // text that must survive somewhere in the result
};

// Each input parses in time linear in its size, nests no deeper than the
// limit and keeps the text it must keep.
template <std::size_t N>
void check_hostile(const Hostile (&inputs)[N]) {
  for (const Hostile& input : inputs) {
    work_count::expect_linear(
        input.make,
        [](const std::string& markdown) {
          mirvel::pipeline::parse_markdown(markdown, {.preserve_html = true});
        },
        input.name);
    Shape shape;
    measure(mirvel::pipeline::parse_markdown(input.make(2), {.preserve_html = true}).blocks, 0,
            shape);
    EXPECT_LE(shape.depth, mirvel::parser::MAX_NESTING + 4) << input.name;
    EXPECT_NE(shape.text.find(input.must_keep), std::string::npos) << input.name;
  }
}

TEST(ParserHostile, StaysLinearShallowAndKeepsTheText) {
  const Hostile inputs[] = {
      {"nested quotes", [](std::size_t k) { return repeat("> ", 5000 * k) + "deep\n"; }, "deep"},
      {"nested lists", [](std::size_t k) { return repeat("- ", 5000 * k) + "deep\n"; }, "deep"},
      {"nested ordered lists", [](std::size_t k) { return repeat("1. ", 5000 * k) + "deep\n"; },
       "deep"},
      {"nested quotes over lines",
       [](std::size_t k) {
         std::string s;
         for (std::size_t i = 0; i < 20; ++i) s += repeat(">", 5000 * k - i) + " q\n";
         return s;
       },
       "q"},
      {"nested quotes, then a long paragraph",
       [](std::size_t k) { return repeat("> ", 5000 * k) + repeat("a *b* ", 50000 * k); }, "a"},
      {"nested ordered lists, then a long paragraph",
       [](std::size_t k) { return repeat("1. ", 5000 * k) + repeat("a *b* ", 50000 * k); }, "a"},
      {"nested quotes, then lazy lines",
       [](std::size_t k) { return repeat("> ", 5000 * k) + "x\n" + repeat("y\n", 50000 * k); },
       "y"},
      {"quotes and lists mixed", [](std::size_t k) { return repeat("> - ", 2500 * k) + "deep\n"; },
       "deep"},
      {"deep emphasis",
       [](std::size_t k) { return repeat("*", 50000 * k) + "deep" + repeat("*", 50000 * k); },
       "deep"},
      {"deep inline notes",
       [](std::size_t k) { return repeat("^[", 50000 * k) + "deep" + repeat("]", 50000 * k); },
       "deep"},
      {"deep images",
       [](std::size_t k) { return repeat("![", 25000 * k) + "deep" + repeat("](u)", 25000 * k); },
       "deep"},
      {"long paragraph", [](std::size_t k) { return repeat("word ", 100000 * k); }, "word"},
      {"long line", [](std::size_t k) { return repeat("a", 1000000 * k); }, "aaaa"},
      {"unbalanced dollars", [](std::size_t k) { return repeat("$a ", 150000 * k); }, "$a"},
      {"unbalanced inline notes", [](std::size_t k) { return repeat("^[a ", 150000 * k); }, "^["},
      {"unbalanced brackets", [](std::size_t k) { return repeat("[a ", 150000 * k); }, "[a"},
      {"unbalanced tex openers", [](std::size_t k) { return repeat("\\(a ", 150000 * k); }, "(a"},
      {"unbalanced tex openers in code",
       [](std::size_t k) { return "`" + repeat("\\(a ", 150000 * k) + "`"; }, "\\(a"},
      {"backtick strings of growing length",
       [](std::size_t k) {
         // The text grows with the square of the longest string: 495 and 700
         // backticks give about twice the text.
         std::string s;
         for (std::size_t i = 1; i <= (k == 1 ? 495u : 700u); ++i) s += repeat("`", i) + "a ";
         return s;
       },
       "a"},
      {"blank lines with a bracket line",
       [](std::size_t k) { return repeat("\n", 250000 * k) + "\\[\nx\n"; }, "x"},
      {"whitespace runs in tex",
       [](std::size_t k) { return "\\(" + repeat(" ", 500000 * k) + "x"; }, "x"},
      {"many table rows",
       [](std::size_t k) { return "| a | b |\n|---|---|\n" + repeat("| $x | ^[y |\n", 50000 * k); },
       "y"},
      {"many cells in one table row",
       [](std::size_t k) { return "|a|\n|-|\n" + repeat("|*a", 25000 * k) + "\n"; }, "a"},
      {"many pipes after a table",
       [](std::size_t k) { return "|a|b|\n|-|-|\n" + repeat("|", 15000 * k); }, "b"},
      {"many columns",
       [](std::size_t k) {
         return repeat("| a ", 1000 * k) + "|\n" + repeat("|-", 1000 * k) + "|\n";
       },
       "a"},
      {"mixed emphasis delimiters", [](std::size_t k) { return repeat("*a_", 100000 * k); }, "a"},
      {"unclosed link destinations", [](std::size_t k) { return repeat("[a](", 50000 * k); },
       "[a]("},
      {"comment and declaration openers",
       [](std::size_t k) { return repeat("<!-- <![CDATA[ <? <!A ", 15000 * k); }, "<!--"},
      {"many references to one footnote",
       [](std::size_t k) {
         return repeat("x[^1] ", 50000 * k) + "\n\n[^1]: " + repeat("long ", 100) + "\n";
       },
       "long"},
      {"many footnotes",
       [](std::size_t k) {
         std::string refs, definitions;
         for (std::size_t i = 0; i < 25000 * k; ++i) {
           refs += "a[^n" + std::to_string(i) + "] ";
           definitions += "[^n" + std::to_string(i) + "]: d" + std::to_string(i) + "\n";
         }
         return refs + "\n\n" + definitions;
       },
       "d49999"},
      {"binary junk",
       [](std::size_t k) {
         std::mt19937 random(12345);
         std::string s(500000 * k, ' ');
         for (char& c : s) c = static_cast<char>(1 + random() % 255);
         return s;
       },
       ""},
  };
  check_hostile(inputs);
}

// A long run of "$$" that never pairs up.
TEST(ParserHostile, UnbalancedDisplayDollarsStayLinear) {
  const Hostile inputs[] = {
      {"unbalanced display dollars", [](std::size_t k) { return repeat("$$a ", 150000 * k + 1); },
       "$$a"},
  };
  check_hostile(inputs);
}

// A definition that references the next one twice would double the document
// with every level; the expansion budget keeps the result linear in the
// number of definitions.
TEST(ParserHostile, FootnoteExpansionStaysBounded) {
  auto chain = [](std::size_t k) {
    std::string markdown = "start[^d0]\n\n";
    for (std::size_t i = 0; i < 40 * k; ++i) {
      markdown += "[^d" + std::to_string(i) + "]: x[^d" + std::to_string(i + 1) + "] y[^d" +
                  std::to_string(i + 1) + "]\n";
    }
    return markdown;
  };
  work_count::expect_linear(
      chain, [](const std::string& markdown) { mirvel::pipeline::parse_markdown(markdown, {}); });
  Shape shape;
  measure(mirvel::pipeline::parse_markdown(chain(2), {}).blocks, 0, shape);
  EXPECT_LT(shape.text.size(), 2000000u);
  EXPECT_NE(shape.text.find("startx"), std::string::npos);
}

TEST(ParserHostile, LongFootnoteChainIsCutAtTheNestingLimit) {
  std::string markdown = "start[^0]\n\n";
  for (int i = 0; i < 3000; ++i) {
    markdown += "[^" + std::to_string(i) + "]: n[^" + std::to_string(i + 1) + "]\n";
  }
  Shape shape;
  measure(mirvel::pipeline::parse_markdown(markdown, {}).blocks, 0, shape);
  EXPECT_LE(shape.depth, mirvel::parser::MAX_NESTING + 4);
  EXPECT_NE(shape.text.find("startnnn"), std::string::npos);
}

// Linear time over a mix of every inline and block construct.
TEST(ParserHostile, TimeGrowsLinearly) {
  auto mix = [](std::size_t k) {
    return repeat("a $b ^[c \\(d [e `f ", 20000 * k) + "\n\n" +
           repeat("- x\n  > y *z* [^1]\n", 20000 * k) + "[^1]: note\n";
  };
  work_count::expect_linear(
      mix, [](const std::string& markdown) { mirvel::pipeline::parse_markdown(markdown, {}); });
}

}  // namespace
