// Formatting is stable: Markdown written by the formatter, read back by the
// Markdown parser and written again, comes out unchanged under every
// combination of the flags; and Markdown as a user writes it, read, written
// and read again, keeps what it says (the same document, up to how text is
// split into elements and how formulas are delimited).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ast_build.hpp"
#include "../ast_show.hpp"
#include "flag_combinations.hpp"
#include "joined_text.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/pipeline.hpp"
#include "velmora/visitor.hpp"

namespace mirvel::formatter {
namespace {

using test::every_flag_combination;
using test::flags_of;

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
      // Mend: a blank line would end the paragraph of a lone formula.
      {"formula with blank lines", {para(Inlines{display_math("a\n \nb\n\nc")})}},
      {"math and links",
       {para({math("x^2")}),
        para({str("a "), math("y"), str(" "), hyperlink(words("t"), "http://x.org"), str(" "),
              image({str("alt")}, "p.png")})}},
  };
}

TEST(FormatterStability, FormattingTheOutputAgainChangesNothing) {
  for (const StabilityCase& c : stability_cases()) {
    for (const FormatOptions& options : every_flag_combination()) {
      const std::string once =
          pipeline::format_document(velmora::Pandoc{{}, c.blocks, {1, 20}}, options);
      const std::string twice =
          pipeline::format_document(pipeline::parse_markdown(once, {}), options);
      EXPECT_EQ(twice, once) << "case: " << c.name << ", flags " << flags_of(options);
    }
  }
}

// What a document says, without the differences the Markdown form cannot
// keep: text split into Str, Space and SoftBreak elements in other ways
// (wrapping), formulas written with "$$" whatever their kind, the blanks
// around a formula's TeX and the "{}" that protect its lines.
class Normalizer : public velmora::visitor::MutVisitor {
 public:
  void visit_block(velmora::Block& block) override {
    if (auto* para = std::get_if<velmora::Para>(&block)) normalize(para->content);
    if (auto* plain = std::get_if<velmora::Plain>(&block)) normalize(plain->content);
    if (auto* header = std::get_if<velmora::Header>(&block)) normalize(header->content);
    walk_block(block);
  }
  void visit_inline(velmora::Inline& element) override {
    if (auto* emph = std::get_if<velmora::Emph>(&element)) normalize(emph->content);
    if (auto* strong = std::get_if<velmora::Strong>(&element)) normalize(strong->content);
    if (auto* strike = std::get_if<velmora::Strikeout>(&element)) normalize(strike->content);
    if (auto* link = std::get_if<velmora::Link>(&element)) normalize(link->content);
    walk_inline(element);
  }

 private:
  static std::string tex_of(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = std::min(text.find('\n', start), text.size());
      std::string_view line = text.substr(start, end - start);
      if (line.starts_with("{}")) line.remove_prefix(2);
      if (!out.empty()) out += '\n';
      out += line;
      start = end + 1;
    }
    const std::size_t first = out.find_first_not_of(" \n");
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(" \n") - first + 1);
  }
  static void normalize(velmora::Inlines& inlines) {
    for (velmora::Inline& element : inlines) {
      if (auto* math = std::get_if<velmora::Math>(&element)) {
        *math = velmora::Math{velmora::MathType::DisplayMath, tex_of(math->text)};
      }
    }
    mirvel::test::join_adjacent_text(inlines);
  }
};

std::string meaning(velmora::Blocks blocks) {
  Normalizer().visit_vec_block(blocks);
  return mirvel::test::show(blocks);
}

struct MarkdownCase {
  std::string name;
  std::string markdown;
};

// Markdown that the formatter once changed the meaning of, and neighbours.
std::vector<MarkdownCase> markdown_cases() {
  const std::string filler(66, 'f');
  return {
      {"destinations needing angle brackets",
       "[a](<x y.md>) [b](<a(b>) [c](<a\\<b>) [d](a(b)c) ![e](<p q.png>) [f](a\\*b)\n"},
      {"short form only for absolute URIs and addresses",
       "[docs/a.md](docs/a.md) <https://x.org/a> <me@x.org> [http://y.org](http://y.org)\n"},
      {"empty link and empty destination", "a []() b [](x) c [t]()\n"},
      {"one quote of several blocks",
       "> a\n>\n> - b\n> - c\n>\n> ```\n> code\n> ```\n>\n> > inner\n>\n> d\n"},
      {"character references stay text",
       "&amp;reg; &amp;#123; &amp;#x1F; a&amp;copy;b &amp; &amp;b\n"},
      {"code spans with spaces at both ends", "`  a  ` and `` ` `` and ``  x`y  `` and `   `\n"},
      {"formula lines that would start a block",
       "$#$\n\n$<div$\n\n$> q$\n\n$|a|$\n\n$```$\n\n$~~~$\n\n$___$\n\n$:-$\n\n$[^1]: x$\n"},
      {"footnote references without definitions", "a[^1] b [^x] c[^]\n"},
      {"spaces beside hard breaks", "a <br> b\n\nc<br>  d\n\ne \\\nf\n\ng <br>\nh\n"},
      {"wrapping keeps code spans whole", filler + " `a b  c` d `x  y` " + filler + "\n"},
      {"wrapping never starts a line with block syntax", filler + " ``` ``x ``` " + filler +
                                                             " ~~~~~~~~~z~~~~~~~~~ y\n\n" + filler +
                                                             " a [^1]: b\n\n[^1]: note\n"},
      {"byte-order mark after a space", " \xEF\xBB\xBFx\n"},
      {"brackets that would become a link", "[\\]( )\n\na \\[x](y) ![\\](z)\n"},
      {"brackets in a link's text", "[[^]](#)\n\n[a [^x] b](u)\n"},
      {"a link of a space", "e [ ]()\n"},
      // Mend: each changed its meaning in one trip, or changed on every trip.
      {"text that looks like a task box", "- \\[ \\] x\n- \\[x\\] y\n- [ ] see [x](u)\n"},
      {"brackets and underscores of a picture as text", "!\\[\\_\\](\\_)\n"},
      {"emphasis of a no-break space", "*&nbsp;*\n"},
      {"fence with an escaped backslash and no content", "```\\\\\n```\n"},
      {"emphasis inside strong", "**_a b_** and *__c__* and *_d_*\n"},
      {"link reference definition as text", "\\[foo]: bar\n"},
  };
}

TEST(FormatterStability, MarkdownReadWrittenAndReadAgainKeepsItsMeaning) {
  for (const MarkdownCase& c : markdown_cases()) {
    const velmora::Pandoc first = mirvel::pipeline::parse_markdown(c.markdown, {});
    for (const FormatOptions& options : every_flag_combination()) {
      const std::string once = pipeline::format_document(first, options);
      const velmora::Pandoc second = mirvel::pipeline::parse_markdown(once, {});
      EXPECT_EQ(meaning(second.blocks), meaning(first.blocks))
          << "case: " << c.name << ", flags " << flags_of(options) << "\n"
          << once;
      EXPECT_EQ(pipeline::format_document(second, options), once)
          << "case: " << c.name << ", flags " << flags_of(options);
    }
  }
}

// Mend: the info string of a fence is read with its escapes and references,
// and a block without code gets no line between its fences.
TEST(FormatterStability, CodeBlocksKeepTheirInfoAndTheirEmptiness) {
  for (const std::string info : {"\\", "\\\\", "a\\*b", "a&amp;b", "&", "c++", "x\\"}) {
    for (const std::string code : {"", "x", "a\n\nb"}) {
      for (const bool backticks : {false, true}) {
        const Blocks blocks = {code_block(code, {info})};
        const FormatOptions options{.code_backticks = backticks};
        const std::string once =
            pipeline::format_document(velmora::Pandoc{{}, blocks, {1, 20}}, options);
        const velmora::Pandoc back = pipeline::parse_markdown(once, {});
        // The reader ends the code of a block with a line feed.
        const Blocks read = {code_block(code.empty() ? code : code + "\n", {info})};
        EXPECT_EQ(mirvel::test::show(back.blocks), mirvel::test::show(read)) << once;
        if (code.empty()) {
          EXPECT_EQ(once.find("\n\n"), std::string::npos) << once;
        }
      }
    }
  }
}

// Where a text stands: each context wraps an inline list in a document.
struct TextContext {
  std::string name;
  Blocks (*wrap)(Inlines);
};

std::vector<TextContext> text_contexts() {
  return {
      {"paragraph", [](Inlines x) { return Blocks{para(std::move(x))}; }},
      {"between words",
       [](Inlines x) {
         Inlines all{str("a"), space()};
         for (Inline& e : x) all.push_back(std::move(e));
         all.push_back(space());
         all.push_back(str("b"));
         return Blocks{para(std::move(all))};
       }},
      {"before a link",
       [](Inlines x) {
         x.push_back(hyperlink({str("t")}, "u"));
         return Blocks{para(std::move(x))};
       }},
      {"link text", [](Inlines x) { return Blocks{para({hyperlink(std::move(x), "u")})}; }},
      {"image text", [](Inlines x) { return Blocks{para({image(std::move(x), "p.png")})}; }},
      {"image in a link",
       [](Inlines x) { return Blocks{para({hyperlink({image(std::move(x), "p.png")}, "u")})}; }},
      {"emphasis", [](Inlines x) { return Blocks{para({emph(std::move(x))})}; }},
      {"strong", [](Inlines x) { return Blocks{para({strong(std::move(x))})}; }},
      {"strikeout", [](Inlines x) { return Blocks{para({strike(std::move(x))})}; }},
      {"heading", [](Inlines x) { return Blocks{header(2, std::move(x))}; }},
      {"table cell",
       [](Inlines x) {
         return Blocks{velmora::Table{
             {}, {velmora::Alignment::AlignDefault}, {}, {cell("h")}, {{{plain(std::move(x))}}}}};
       }},
      {"list item", [](Inlines x) { return Blocks{bullets({{para(std::move(x))}})}; }},
      {"task item",
       [](Inlines x) {
         Inlines all{str("☐"), space()};
         for (Inline& e : x) all.push_back(std::move(e));
         return Blocks{bullets({{para(std::move(all))}})};
       }},
      {"quote", [](Inlines x) { return Blocks{quote({para(std::move(x))})}; }},
      {"note",
       [](Inlines x) {
         return Blocks{para({str("a"), note({para(std::move(x))})})};
       }},
  };
}

// Texts that hold the characters that start Markdown syntax, alone, beside
// letters and blanks, and in the forms that once read back as markup.
std::vector<std::string> markup_like_texts() {
  std::vector<std::string> texts;
  for (const char c : std::string_view("[]!`<>*_~$|\\&#^:")) {
    const std::string s(1, c);
    for (const std::string& t :
         {s, "a" + s, s + "a", "a" + s + "b", "a " + s + " b", s + s, "(" + s + ")"}) {
      texts.push_back(t);
    }
  }
  for (const char* t : {"[ ] x",         "[x] y",        "[X]",       "![_](_)",  "(_a_)",
                        "[_a_]",         "x_(y)_z",      "&nbsp;",    "&amp;",    "a&b;",
                        "&#123;",        "[a](b)",       "[a]",       "a]",       "[a",
                        "a [b",          "x] y",         "![a](b)",   "![a]",     "[foo]: bar",
                        "[^1]",          "[^x]: y",      "*a*",       "**a**",    "_a_",
                        "__a__",         "~~a~~",        "~a~",       "`a`",      "<b>",
                        "<br>",          "a\\",          "1. x",      "1) x",     "- x",
                        "+ x",           "* x",          "# x",       "> x",      "a|b",
                        "$x$",           "$$x$$",        "x!",        "[[a]](b)", "[a]]",
                        "[[a]",          "![[a](b)](c)", "a\u00a0_b", "\u00a0",   "===",
                        "---",           "___",          "```",       "~~~",      "<http://x.org>",
                        "https://x.org", "[a][b]",       "[a]: <b>",  "^[n]"}) {
    texts.push_back(t);
  }
  return texts;
}

// Mend: a Str reads back as itself wherever it stands; escapes go only
// where the text would otherwise start markup.
TEST(FormatterStability, TextThatLooksLikeMarkdownReadsBackAsTheSameText) {
  for (const TextContext& context : text_contexts()) {
    for (const std::string& text : markup_like_texts()) {
      const Blocks blocks = context.wrap({str(text)});
      const std::string once = pipeline::format_document(velmora::Pandoc{{}, blocks, {1, 20}}, {});
      const velmora::Pandoc back = pipeline::parse_markdown(once, {});
      EXPECT_EQ(meaning(back.blocks), meaning(blocks))
          << "context: " << context.name << ", text: " << text << "\n"
          << once;
      EXPECT_EQ(pipeline::format_document(back, {}), once)
          << "context: " << context.name << ", text: " << text;
    }
  }
}

// The three kinds of emphasis, each around an inline list.
std::vector<std::pair<std::string, Inline (*)(Inlines)>> emphasis_kinds() {
  return {{"emph", [](Inlines x) { return emph(std::move(x)); }},
          {"strong", [](Inlines x) { return strong(std::move(x)); }},
          {"strike", [](Inlines x) { return strike(std::move(x)); }}};
}

struct NestedCase {
  std::string name;
  Inlines inlines;
  // Emphasis of one kind beside or directly inside another of that kind is
  // written as one (joined, or the inner one's content in place), as a word
  // processor shows it; only the fix point is asked of those.
  bool keeps_nesting = true;
};

// Emphasis inside emphasis (alone, at either end, in the middle, against
// letters) and emphasis beside emphasis or beside literal delimiters.
std::vector<NestedCase> nested_emphasis_cases() {
  std::vector<NestedCase> cases;
  for (const auto& [outer_name, outer] : emphasis_kinds()) {
    for (const auto& [inner_name, inner] : emphasis_kinds()) {
      const std::string name = outer_name + " around " + inner_name;
      const bool differ = outer_name != inner_name;
      // Emphasis alone in emphasis reads back as it is ("*_a b_*").
      const bool alone_keeps = differ || outer_name == "emph";
      cases.push_back({name + " alone", {outer({inner(words("a b"))})}, alone_keeps});
      cases.push_back(
          {name + " at the start", {outer({inner({str("a")}), space(), str("b")})}, differ});
      cases.push_back(
          {name + " at the end", {outer({str("a"), space(), inner({str("b")})})}, differ});
      cases.push_back(
          {name + " against letters", {outer({str("a"), inner({str("b")}), str("c")})}, differ});
      cases.push_back(
          {name + " at the start against letters", {outer({inner({str("a")}), str("b")})}, differ});
      cases.push_back({name + " in the middle",
                       {outer(Inlines{str("a"), space(), inner({str("b")}), space(), str("c")})},
                       differ});
      cases.push_back(
          {outer_name + " beside " + inner_name, {outer({str("a")}), inner({str("b")})}, differ});
      cases.push_back({outer_name + " beside " + inner_name + " after letters",
                       {str("x"), outer({str("a")}), inner({str("b")}), str("y")},
                       differ});
      for (const auto& [third_name, third] : emphasis_kinds()) {
        cases.push_back({name + " around " + third_name,
                         {outer({inner({third(words("a b"))})})},
                         alone_keeps && (inner_name != third_name || inner_name == "emph")});
      }
    }
    for (const char* literal : {"*", "**", "_", "~", "~~"}) {
      cases.push_back({outer_name + " after " + literal, {str(literal), outer({str("a")})}});
      cases.push_back({outer_name + " before " + literal, {outer({str("a")}), str(literal)}});
      cases.push_back({outer_name + " around " + literal, {outer({str(literal)})}});
    }
  }
  return cases;
}

// Mend: nested emphasis is written with delimiters that pair up whatever
// stands beside them, so that it reads back with its nesting, and the
// Markdown is a fix point after one trip.
TEST(FormatterStability, NestedEmphasisReadsBackWithItsNesting) {
  for (const NestedCase& c : nested_emphasis_cases()) {
    for (const bool in_table : {false, true}) {
      const Blocks blocks = in_table ? Blocks{velmora::Table{{},
                                                             {velmora::Alignment::AlignDefault},
                                                             {},
                                                             {cell("h")},
                                                             {{{plain(c.inlines)}}}}}
                                     : Blocks{para(c.inlines)};
      const std::string once = pipeline::format_document(velmora::Pandoc{{}, blocks, {1, 20}}, {});
      const velmora::Pandoc back = pipeline::parse_markdown(once, {});
      const std::string where = c.name + (in_table ? " in a table" : "");
      if (c.keeps_nesting) {
        EXPECT_EQ(meaning(back.blocks), meaning(blocks)) << "case: " << where << "\n" << once;
      }
      EXPECT_EQ(pipeline::format_document(back, {}), once) << "case: " << where;
    }
  }
}

}  // namespace
}  // namespace mirvel::formatter
