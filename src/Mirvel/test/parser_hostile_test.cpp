// Hostile and huge Markdown: the parser must return a document quickly, never
// crash, overflow the stack or nest the result without bound.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <type_traits>

#include "mirvel/parser.hpp"

namespace {

using velmora::Blocks;
using velmora::Inlines;

#if defined(__SANITIZE_ADDRESS__)
constexpr double SLOWDOWN = 15;  // the sanitizer build is unoptimised and instrumented
#else
constexpr double SLOWDOWN = 1;
#endif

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
            for (const auto& cell : x.header) measure(cell, depth + 1, shape);
            for (const auto& row : x.rows) {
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

struct Hostile {
  const char* name;
  std::function<std::string()> make;
  const char* must_keep;  // text that must survive somewhere in the result
};

TEST(ParserHostile, StaysFastShallowAndKeepsTheText) {
  const Hostile inputs[] = {
      {"10,000 nested quotes", [] { return repeat("> ", 10000) + "deep\n"; }, "deep"},
      {"10,000 nested lists", [] { return repeat("- ", 10000) + "deep\n"; }, "deep"},
      {"10,000 nested ordered lists", [] { return repeat("1. ", 10000) + "deep\n"; }, "deep"},
      {"10,000 nested quotes over lines",
       [] {
         std::string s;
         for (int i = 0; i < 20; ++i) s += repeat(">", 10000 - i) + " q\n";
         return s;
       },
       "q"},
      {"10,000 quotes, then a long paragraph",
       [] { return repeat("> ", 10000) + repeat("a *b* ", 100000); }, "a"},
      {"10,000 ordered lists, then a long paragraph",
       [] { return repeat("1. ", 10000) + repeat("a *b* ", 100000); }, "a"},
      {"10,000 quotes, then lazy lines",
       [] { return repeat("> ", 10000) + "x\n" + repeat("y\n", 100000); }, "y"},
      {"quotes and lists mixed", [] { return repeat("> - ", 5000) + "deep\n"; }, "deep"},
      {"deep emphasis", [] { return repeat("*", 100000) + "deep" + repeat("*", 100000); }, "deep"},
      {"deep inline notes", [] { return repeat("^[", 100000) + "deep" + repeat("]", 100000); },
       "deep"},
      {"deep images", [] { return repeat("![", 50000) + "deep" + repeat("](u)", 50000); }, "deep"},
      {"million-character paragraph", [] { return repeat("word ", 200000); }, "word"},
      {"five-million-character line", [] { return repeat("a", 5000000); }, "aaaa"},
      {"unbalanced dollars", [] { return repeat("$a ", 300000); }, "$a"},
      {"unbalanced display dollars", [] { return repeat("$$a ", 300001); }, "$$a"},
      {"unbalanced inline notes", [] { return repeat("^[a ", 300000); }, "^["},
      {"unbalanced brackets", [] { return repeat("[a ", 300000); }, "[a"},
      {"unbalanced tex openers", [] { return repeat("\\(a ", 300000); }, "(a"},
      {"unbalanced tex openers in code", [] { return "`" + repeat("\\(a ", 300000) + "`"; },
       "\\(a"},
      {"backtick strings of growing length",
       [] {
         std::string s;
         for (int i = 1; i <= 700; ++i) s += repeat("`", i) + "a ";
         return s;
       },
       "a"},
      {"blank lines with a bracket line", [] { return repeat("\n", 500000) + "\\[\nx\n"; }, "x"},
      {"whitespace runs in tex", [] { return "\\(" + repeat(" ", 1000000) + "x"; }, "x"},
      {"many table rows",
       [] { return "| a | b |\n|---|---|\n" + repeat("| $x | ^[y |\n", 100000); }, "y"},
      {"50,000 cells in one table row", [] { return "|a|\n|-|\n" + repeat("|*a", 50000) + "\n"; },
       "a"},
      {"30,000 pipes after a table", [] { return "|a|b|\n|-|-|\n" + repeat("|", 30000); }, "b"},
      {"2,000 columns", [] { return repeat("| a ", 2000) + "|\n" + repeat("|-", 2000) + "|\n"; },
       "a"},
      {"mixed emphasis delimiters", [] { return repeat("*a_", 200000); }, "a"},
      {"unclosed link destinations", [] { return repeat("[a](", 100000); }, "[a]("},
      {"comment and declaration openers", [] { return repeat("<!-- <![CDATA[ <? <!A ", 30000); },
       "<!--"},
      {"100,000 references to one footnote",
       [] { return repeat("x[^1] ", 100000) + "\n\n[^1]: " + repeat("long ", 100) + "\n"; },
       "long"},
      {"50,000 footnotes",
       [] {
         std::string refs, definitions;
         for (int i = 0; i < 50000; ++i) {
           refs += "a[^n" + std::to_string(i) + "] ";
           definitions += "[^n" + std::to_string(i) + "]: d" + std::to_string(i) + "\n";
         }
         return refs + "\n\n" + definitions;
       },
       "d49999"},
      {"binary junk",
       [] {
         std::mt19937 random(12345);
         std::string s(1000000, ' ');
         for (char& c : s) c = static_cast<char>(1 + random() % 255);
         return s;
       },
       ""},
  };
  for (const Hostile& input : inputs) {
    std::string markdown = input.make();
    auto start = std::chrono::steady_clock::now();
    velmora::Pandoc document = mirvel::parser::parse(markdown, true);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Shape shape;
    measure(document.blocks, 0, shape);
    EXPECT_LT(seconds, 1.5 * SLOWDOWN) << input.name;
    EXPECT_LE(shape.depth, mirvel::parser::MAX_NESTING + 4) << input.name;
    EXPECT_NE(shape.text.find(input.must_keep), std::string::npos) << input.name;
  }
}

// A definition that references the next one twice would double the document
// with every level; the expansion budget keeps the result linear.
TEST(ParserHostile, FootnoteExpansionStaysBounded) {
  std::string markdown = "start[^d0]\n\n";
  for (int i = 0; i < 40; ++i) {
    markdown += "[^d" + std::to_string(i) + "]: x[^d" + std::to_string(i + 1) + "] y[^d" +
                std::to_string(i + 1) + "]\n";
  }
  auto start = std::chrono::steady_clock::now();
  velmora::Pandoc document = mirvel::parser::parse(markdown, false);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Shape shape;
  measure(document.blocks, 0, shape);
  EXPECT_LT(seconds, 2 * SLOWDOWN);
  EXPECT_LT(shape.text.size(), 2000000u);
  EXPECT_NE(shape.text.find("startx"), std::string::npos);
}

TEST(ParserHostile, LongFootnoteChainIsCutAtTheNestingLimit) {
  std::string markdown = "start[^0]\n\n";
  for (int i = 0; i < 3000; ++i) {
    markdown += "[^" + std::to_string(i) + "]: n[^" + std::to_string(i + 1) + "]\n";
  }
  Shape shape;
  measure(mirvel::parser::parse(markdown, false).blocks, 0, shape);
  EXPECT_LE(shape.depth, mirvel::parser::MAX_NESTING + 4);
  EXPECT_NE(shape.text.find("startnnn"), std::string::npos);
}

// Linear time: four times the input takes about four times as long, not
// sixteen.
TEST(ParserHostile, TimeGrowsLinearly) {
  auto time_for = [](std::size_t times) {
    std::string markdown = repeat("a $b ^[c \\(d [e `f ", times) + "\n\n" +
                           repeat("- x\n  > y *z* [^1]\n", times) + "[^1]: note\n";
    auto start = std::chrono::steady_clock::now();
    mirvel::parser::parse(markdown, false);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  time_for(1000);  // warm up the patterns
  double small = time_for(20000);
  double large = time_for(80000);
  EXPECT_LT(large, small * 8 + 0.05) << small << " s then " << large << " s";
}

}  // namespace
