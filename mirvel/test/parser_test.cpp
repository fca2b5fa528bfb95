#include "mirvel/parser.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ast_show.hpp"
#include "mirvel/parser/gfm.hpp"
#include "mirvel/parser/prepass.hpp"
#include "mirvel/parser/settled_prefix.hpp"
#include "mirvel/pipeline.hpp"

namespace {

using mirvel::test::show;
using velmora::Block;
using velmora::Blocks;
using velmora::Inline;
using velmora::Inlines;

// Short builders for the expected documents.
Inline S(std::string text) {
  return velmora::Str{std::move(text)};
}
Inline Sp() {
  return velmora::Space{};
}
Inline Br() {
  return velmora::LineBreak{};
}
Inline M(std::string tex) {
  return velmora::Math{velmora::MathType::InlineMath, std::move(tex)};
}
Inline DM(std::string tex) {
  return velmora::Math{velmora::MathType::DisplayMath, std::move(tex)};
}
Inline C(std::string text) {
  return velmora::Code{{}, std::move(text)};
}
Inline N(Blocks blocks) {
  return velmora::Note{std::move(blocks)};
}
Block P(Inlines inlines) {
  return velmora::Para{std::move(inlines)};
}
Block Pl(Inlines inlines) {
  return velmora::Plain{std::move(inlines)};
}
Block Code(std::string info, std::string text) {
  velmora::CodeBlock code;
  code.attr->classes.push_back(std::move(info));
  code.text = std::move(text);
  return code;
}
Block Raw(std::string format, std::string text) {
  return velmora::RawBlock{std::move(format), std::move(text)};
}
Block H(int level, Inlines inlines) {
  velmora::Header header;
  header.level = level;
  header.content = std::move(inlines);
  return header;
}
Block Bullets(std::vector<Blocks> items) {
  return velmora::BulletList{std::move(items)};
}
Block Quote(Blocks blocks) {
  return velmora::BlockQuote{std::move(blocks)};
}

struct Case {
  const char* name;
  std::string markdown;
  Blocks expected;
  bool preserve_html = false;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    velmora::Pandoc document =
        mirvel::pipeline::parse_markdown(c.markdown, {.preserve_html = c.preserve_html});
    EXPECT_TRUE(document.blocks == c.expected)
        << c.name << "\n  got:      " << show(document.blocks)
        << "\n  expected: " << show(c.expected);
    EXPECT_TRUE(document.meta.empty()) << c.name;
    EXPECT_EQ(document.pandoc_api_version, (std::vector<std::uint32_t>{1, 20})) << c.name;
  }
}

TEST(ParserBlocks, MapsEachBlockKind) {
  velmora::OrderedList ordered;
  ordered.attributes.start = 3;
  ordered.items = {{P({S("a")})}, {P({S("b")})}};
  check({
      {"paragraph with soft break", "one\ntwo\n", {P({S("one"), S(" "), S("two")})}},
      {"atx and setext headings",
       "## Two *e*\n\nOne\n===\n",
       {H(2, {S("Two "), velmora::Emph{{S("e")}}}), H(1, {S("One")})}},
      {"thematic break", "a\n\n***\n", {P({S("a")}), velmora::HorizontalRule{}}},
      {"block quote", "> a\n>\n> b\n", {Quote({P({S("a")}), P({S("b")})})}},
      {"tight bullet list keeps Para", "- a\n- b\n", {Bullets({{P({S("a")})}, {P({S("b")})}})}},
      {"ordered list start and delimiter dropped", "3) a\n4) b\n", {ordered}},
      {"ordered list with period", "3. a\n4. b\n", {ordered}},
      {"nested list", "- a\n  - b\n", {Bullets({{P({S("a")}), Bullets({{P({S("b")})}})}})}},
      {"fenced code, info string kept whole",
       "``` two words\nx\ny\n```\n",
       {Code("two words", "x\ny\n")}},
      {"fence without info", "~~~\nx\n~~~\n", {Code("", "x\n")}},
      {"indented code", "    x\n    y\n", {Code("", "x\ny\n")}},
      {"footnote definition itself gives nothing", "[^1]: unused\n", {}},
  });
}

TEST(ParserBlocks, MapsTables) {
  velmora::Table table;
  table.alignments = {velmora::Alignment::AlignLeft, velmora::Alignment::AlignCenter,
                      velmora::Alignment::AlignRight, velmora::Alignment::AlignDefault};
  table.header = {{Pl({S("a")})}, {Pl({S("b")})}, {Pl({S("c")})}, {Pl({S("d")})}};
  table.rows = {
      {{Pl({S("1")})}, {Pl({C("2")})}, {Pl({M("x")})}, {Pl({})}},
      {{Pl({velmora::Strong{{S("s")}}})}, {Pl({})}, {Pl({})}, {Pl({S("z")})}},
  };
  check({{"header, two rows, alignments, no widths",
          "| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | `2` | $x$ | |\n| **s** | | | z |\n",
          {table}}});
}

// Each line of the text behind `quote`.
std::string quoted(std::string_view text, std::string_view quote) {
  std::string lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at) + 1;
    lines.append(quote).append(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The lines above a table's header, which the header ends, read as a
// paragraph ended by a blank line reads: the link reference definitions at
// their start are definitions, not text, and what follows them is a
// paragraph of its own, in a quote as at the top level.
TEST(ParserBlocks, ReadsTheLinesAboveATableAsAParagraph) {
  const std::pair<const char*, std::string> cases[] = {
      {"definitions", "[a]: /u\n[b]: /v 'title'\n"},
      {"a definition over three lines", "[a]:\n/u\n\"title\"\n"},
      {"a title over a line that starts with a bracket", "[a]: /u \"x\n[b] y\"\n[b]: /v\n"},
      {"definitions, then text", "[a]: /u\n[b]: /v\ntext [a]\n"},
      {"a definition, then a title never closed", "[a]: /u\n\"title\n"},
  };
  const std::string table = "| x | y |\n|---|---|\n| [a] | [b] |\n\n[a] [b]\n";
  for (const auto& [name, lines] : cases) {
    for (const char* quote : {"", "> "}) {
      const Blocks blocks =
          mirvel::pipeline::parse_markdown(quoted(lines + table, quote), {}).blocks;
      const Blocks apart =
          mirvel::pipeline::parse_markdown(quoted(lines + "\n" + table, quote), {}).blocks;
      EXPECT_EQ(show(blocks), show(apart)) << name << (*quote ? ", in a quote" : "");
      EXPECT_EQ(show(blocks).find("]: /"), std::string::npos) << name << ": a definition as text";
    }
  }
}

// A fenced block keeps a line with any number of pipes.
TEST(ParserBlocks, KeepsCrowdedLinesInCodeBlocks) {
  std::string pipes(1000, '|');
  check({{"crowded code line",
          "|a|\n|-|\n\n```\n" + pipes + "\n```\n",
          {velmora::Table{{}, {velmora::Alignment::AlignDefault}, {}, {{Pl({S("a")})}}, {}},
           Code("", pipes + "\n")}}});
}

TEST(ParserBlocks, MapsTaskItems) {
  check({
      {"unticked", "- [ ] a\n", {Bullets({{P({S("☐"), Sp(), S("a")})}})}},
      {"ticked either case",
       "- [x] a\n- [X] b\n",
       {Bullets({{P({S("☒"), Sp(), S("a")})}, {P({S("☒"), Sp(), S("b")})}})}},
      {"first block not a paragraph gets a Plain marker",
       "- [ ] \n  ```\n  code\n  ```\n",
       {Bullets({{Pl({S("☐"), Sp()}), Code("", "code\n")}})}},
      {"ordered task list stays ordered",
       "1. [x] a\n",
       {velmora::OrderedList{
           {1, velmora::ListNumberStyle::DefaultStyle, velmora::ListNumberDelim::DefaultDelim},
           {{P({S("☒"), Sp(), S("a")})}}}}},
      {"not a box", "- [y] a\n", {Bullets({{P({S("[y] a")})}})}},
      // The box, not a "[x]" further on, on the item's line whatever ends it.
      {"boxes on lines ended by CR",
       "x\r\r- [ ] a [x]\r- [x] b\r",
       {P({S("x")}), Bullets({{P({S("☐"), Sp(), S("a [x]")})}, {P({S("☒"), Sp(), S("b")})}})}},
  });
}

TEST(ParserBlocks, SplitsOffFrontMatter) {
  check({
      {"key and value, then a paragraph",
       "---\ntitle: x\n---\nbody\n",
       {Raw("yaml", "title: x"), P({S("body")})}},
      {"several lines kept with their breaks",
       "---\na: 1\nb: 2\n---\n",
       {Raw("yaml", "a: 1\nb: 2")}},
      {"only blank lines gives no block", "---\n\n\n---\nbody\n", {P({S("body")})}},
      {"closing delimiter with trailing blanks",
       "---\na: 1\n---  \t\nb\n",
       {Raw("yaml", "a: 1"), P({S("b")})}},
      {"crlf front matter", "---\r\na: 1\r\n---\r\nb\r\n", {Raw("yaml", "a: 1"), P({S("b")})}},
      {"no closing delimiter: a rule and text",
       "---\na: 1\n",
       {velmora::HorizontalRule{}, P({S("a: 1")})}},
      {"not at the start",
       "x\n\n---\na: 1\n---\n",
       {P({S("x")}), velmora::HorizontalRule{}, H(2, {S("a: 1")})}},
  });
}

TEST(ParserBlocks, HtmlDependsOnPreserveHtml) {
  check({
      {"html block dropped", "<div>\nhi\n</div>\n\nx\n", {P({S("x")})}},
      {"html block kept trimmed",
       "<div>\nhi\n</div>\n\nx\n",
       {Raw("html", "<div>\nhi\n</div>"), P({S("x")})},
       true},
      {"inline tag dropped", "a <span>b</span> c\n", {P({S("a "), S("b"), S(" c")})}},
      {"inline tag kept",
       "a <span>b</span> c\n",
       {P({S("a "), velmora::RawInline{"html", "<span>"}, S("b"),
           velmora::RawInline{"html", "</span>"}, S(" c")})},
       true},
      {"br tags are line breaks either way",
       "a<br>b<BR/>c<br />d\n",
       {P({S("a"), Br(), S("b"), Br(), S("c"), Br(), S("d")})}},
      {"br tag with preserve_html", "a<Br  />b\n", {P({S("a"), Br(), S("b")})}, true},
      {"not a br tag", "a<bra>b\n", {P({S("a"), S("b")})}},
      {"br tag over a line end", "a<bR\n/>b\n", {P({S("a"), Br(), S("b")})}},
  });
}

TEST(ParserInlines, MapsEachInlineKind) {
  check({
      {"emphasis, strong, strikethrough",
       "*a* **b** ~~c~~\n",
       {P({velmora::Emph{{S("a")}}, S(" "), velmora::Strong{{S("b")}}, S(" "),
           velmora::Strikeout{{S("c")}}})}},
      {"text keeps its spaces in one Str", "a  b c\n", {P({S("a  b c")})}},
      {"hard breaks", "a  \nb\\\nc\n", {P({S("a"), Br(), S("b"), Br(), S("c")})}},
      // Mend: the spaces beside a break are dropped, as the Markdown form of a
      // break cannot keep them.
      {"spaces beside breaks",
       "a <br> b \\\nc <br>\n  d\n",
       {P({S("a"), Br(), S("b"), Br(), S("c"), Br(), S("d")})}},
      {"a break between spaces only",
       "a  <br>  *b*\n",
       {P({S("a"), Br(), velmora::Emph{{S("b")}}})}},
      {"code span", "x `a  b` y\n", {P({S("x "), C("a  b"), S(" y")})}},
      {"link with title",
       "[a *b*](http://x.org \"T\")\n",
       {P({velmora::Link{{}, {S("a "), velmora::Emph{{S("b")}}}, {"http://x.org", "T"}}})}},
      {"image", "![alt](p.png)\n", {P({velmora::Image{{}, {S("alt")}, {"p.png", ""}}})}},
      {"bare URLs stay text", "see http://x.org\n", {P({S("see http://x.org")})}},
      {"no smart punctuation", "\"a\" -- b...\n", {P({S("\"a\" -- b...")})}},
      {"tab and control characters removed, DEL and C1 kept",
       std::string("a\tb\x01") + "c\x7f" + "d\xEF\xBF\xBF" + "e\xEF\xBF\xBE" + "f\xC2\x85g\n",
       {P({S("abc\x7f"
             "def\xC2\x85g")})}},
      {"characters beyond the BMP kept",
       "a\xF0\x9F\x98\x80 \xEF\xBF\xBD\n",
       {P({S("a\xF0\x9F\x98\x80 \xEF\xBF\xBD")})}},
      {"invalid UTF-8 becomes U+FFFD", "a\xFF\xC0z\n", {P({S("a\xEF\xBF\xBD\xEF\xBF\xBDz")})}},
  });
}

TEST(ParserInlines, MapsDollarMath) {
  check({
      {"inline", "a $x+1$ b\n", {P({S("a "), M("x+1"), S(" b")})}},
      {"display across lines", "$$a\nb$$\n", {P({DM("a\nb")})}},
      {"display inline", "x $$y$$ z\n", {P({S("x "), DM("y"), S(" z")})}},
      {"amounts stay text", "$5 and $6\n", {P({S("$5 and $6")})}},
      {"blank after opener", "$ x$\n", {P({S("$ x$")})}},
      {"blank before closer", "$x $\n", {P({S("$x $")})}},
      {"escaped dollar", "\\$x$\n", {P({S("$x$")})}},
      {"unclosed", "a $x\n", {P({S("a $x")})}},
      {"unclosed display", "a $$x\n", {P({S("a $$x")})}},
      {"code span wins when first", "`$x$`\n", {P({C("$x$")})}},
      {"math in emphasis", "*$x$*\n", {P({velmora::Emph{{M("x")}}})}},
      // A "$" inside the text argument of \text is math inside the text.
      {"dollars inside text",
       "a $x \\text{if $y>0$} z$ b\n",
       {P({S("a "), M("x \\text{if $y>0$} z"), S(" b")})}},
      {"dollars inside nested braces of text",
       "$\\textbf{a {b $c$} d}$\n",
       {P({M("\\textbf{a {b $c$} d}")})}},
      {"text closed, then the closer",
       "$\\text{a}$ and $b$\n",
       {P({M("\\text{a}"), S(" and "), M("b")})}},
      {"other commands keep the closer", "$\\textup{a$ b}\n", {P({M("\\textup{a"), S(" b}")})}},
      {"unclosed text argument", "a $\\text{b$ c\n", {P({S("a $\\text{b$ c")})}},
      // Formulas side by side are read apart, whatever their kinds.
      {"formulas side by side",
       "$\\sin$$x$ $a$$$b$$$$c$$$d$\n",
       {P({M("\\sin"), M("x"), S(" "), M("a"), DM("b"), DM("c"), M("d")})}},
      {"dollar after a blank inside", "$a $ b$\n", {P({M("a $ b")})}},
      // Three dollars where no display formula opens stay text, as in prose.
      {"three dollars", "costs $$$ here\n", {P({S("costs $$$ here")})}},
      {"three dollars opening display math", "$$$x$$\n", {P({DM("$x")})}},
  });
}

TEST(ParserInlines, MapsFootnotes) {
  check({
      {"reference replaced by its definition",
       "a[^1] b\n\n[^1]: The *note*.\n",
       {P({S("a"), N({P({S("The "), velmora::Emph{{S("note")}}, S(".")})}), S(" b")})}},
      {"each reference gets its own copy",
       "a[^n] b[^n]\n\n[^n]: x\n",
       {P({S("a"), N({P({S("x")})}), S(" b"), N({P({S("x")})})})}},
      {"definitions found in any order",
       "a[^b] c[^a]\n\n[^a]: A\n\n[^b]: B\n",
       {P({S("a"), N({P({S("B")})}), S(" c"), N({P({S("A")})})})}},
      {"multi-block definition",
       "x[^1]\n\n[^1]: one\n\n    two\n",
       {P({S("x"), N({P({S("one")}), P({S("two")})})})}},
      {"reference without definition stays text", "a[^zz]\n", {P({S("a[^zz]")})}},
      {"self reference is cut",
       "x[^1]\n\n[^1]: see[^1]\n",
       {P({S("x"), N({P({S("see"), N({})})})})}},
      {"mutual reference is cut",
       "x[^a]\n\n[^a]: A[^b]\n[^b]: B[^a]\n",
       {P({S("x"), N({P({S("A"), N({P({S("B"), N({})})})})})})}},
  });
}

TEST(ParserInlines, MapsInlineNotes) {
  check({
      {"inline note",
       "a^[b *c*] d\n",
       {P({S("a"), N({P({S("b "), velmora::Emph{{S("c")}}})}), S(" d")})}},
      {"balanced brackets inside", "^[a [b] c]\n", {P({N({P({S("a [b] c")})})})}},
      {"nested", "^[x ^[y]]\n", {P({N({P({S("x "), N({P({S("y")})})})})})}},
      {"link inside",
       "^[see [l](u)]\n",
       {P({N({P({S("see "), velmora::Link{{}, {S("l")}, {"u", ""}}})})})}},
      {"empty stays text", "a ^[] b\n", {P({S("a ^[] b")})}},
      {"unclosed stays text", "a ^[b c\n", {P({S("a ^[b c")})}},
      {"unclosed around a closed one", "^[a ^[b] c\n", {P({S("^[a "), N({P({S("b")})}), S(" c")})}},
      {"escaped caret", "\\^[b]\n", {P({S("^[b]")})}},
      {"caret alone", "x^2 [y]\n", {P({S("x^2 [y]")})}},
      {"closer inside emphasis does not count",
       "^[*a]* b\n",
       {P({S("^["), velmora::Emph{{S("a]")}}, S(" b")})}},
  });
}

TEST(ParserPrepass, RewritesTexDelimiters) {
  check({
      {"crlf equals lf", "a\r\nb\r\n", {P({S("a"), S(" "), S("b")})}},
      {"inline parentheses", "a \\( x^2 \\) b\n", {P({S("a "), M("x^2"), S(" b")})}},
      {"shortest match", "\\(a\\) and \\(b\\)\n", {P({M("a"), S(" and "), M("b")})}},
      {"opener without closer on the line", "\\(a\nb\\)\n", {P({S("(a"), S(" "), S("b)")})}},
      {"blanks with line ends inside the delimiters", "\\(\na\n\\)\n", {P({M("a")})}},
      {"bracket lines become display math", "\\[\nx^2\n\\]\n", {P({DM("\nx^2\n")})}},
      {"indented bracket lines keep their blanks", "  \\[  \n  x\n  \\]\n", {P({DM("  \nx\n")})}},
      {"bracket inside a line is not rewritten", "a \\[x\\] b\n", {P({S("a [x] b")})}},
      // The delimiters are found in the text of each paragraph, heading and
      // cell once the blocks are known, so they work inside containers too.
      {"parentheses in a quote", "> a \\(x\\)\n", {Quote({P({S("a "), M("x")})})}},
      {"bracket lines in a quote", "> \\[\n> x\n> \\]\n", {Quote({P({DM("\nx\n")})})}},
      {"bracket lines in a list item", "- \\[\n  x\n  \\]\n", {Bullets({{P({DM("\nx\n")})}})}},
      {"parentheses in a heading", "# \\(x\\)\n", {H(1, {M("x")})}},
      {"a bracket alone in a heading is text", "# \\[\n", {H(1, {S("[")})}},
      {"bracket lines of a setext heading", "\\[\nx\n\\]\n===\n", {H(1, {DM("\nx\n")})}},
      {"html blocks are left alone",
       "<div>\n\\(x\\)\n</div>\n",
       {Raw("html", "<div>\n\\(x\\)\n</div>")},
       true},
      {"rule with trailing blanks",
       "a\n\n---   \nb\n",
       {P({S("a")}), velmora::HorizontalRule{}, P({S("b")})}},
  });
}

// Code must reach the document exactly as written: the delimiter rewrite
// leaves code spans and code blocks alone.
TEST(ParserPrepass, LeavesCodeAlone) {
  check({
      {"code span", "`\\(x\\)` \\(y\\)\n", {P({C("\\(x\\)"), S(" "), M("y")})}},
      {"double backtick span",
       "``a \\(x\\) ` b`` \\(y\\)\n",
       {P({C("a \\(x\\) ` b"), S(" "), M("y")})}},
      {"escaped backtick before a span", "\\``\\(x\\)`\n", {P({S("`"), C("\\(x\\)")})}},
      {"match reaching into a span", "\\(a `x\\) b`\n", {P({S("(a "), C("x\\) b")})}},
      {"fenced block",
       "```tex\n\\(x\\)\n\\[\ny\n\\]\n```\n",
       {Code("tex", "\\(x\\)\n\\[\ny\n\\]\n")}},
      {"indented block", "    \\(x\\)\n    \\[\n", {Code("", "\\(x\\)\n\\[\n")}},
      {"fenced block in a list",
       "- a\n\n  ```\n  \\(x\\)\n  ```\n",
       {Bullets({{P({S("a")}), Code("", "\\(x\\)\n")}})}},
      {"fenced block in a quote", "> ```\n> \\[\n> ```\n", {Quote({Code("", "\\[\n")})}},
      {"span over lines with a bracket line",
       "`a\n\\[\nb` \\(c\\)\n",
       {P({C("a \\[ b"), S(" "), M("c")})}},
      {"code after a rewrite keeps its place",
       "\\(  a  \\) `\\(b\\)` \\(c\\)\n\n```\n\\[\n```\n",
       {P({M("a"), S(" "), C("\\(b\\)"), S(" "), M("c")}), Code("", "\\[\n")}},
  });
}

// Only text holds formulas: a link's destination and title, an autolink and
// raw HTML reach the document as written, and text right beside them is
// still rewritten.
TEST(ParserPrepass, LeavesLinkDestinationsAutolinksAndHtmlAlone) {
  const auto link = [](Inlines text, std::string url, std::string title = "") {
    return Inline{velmora::Link{{}, std::move(text), {std::move(url), std::move(title)}}};
  };
  const auto html = [](std::string text) { return Inline{velmora::RawInline{"html", text}}; };
  check({
      {"destination", "[link](\\(foo\\))\n", {P({link({S("link")}, "(foo)")})}},
      {"destination with parentheses",
       "[link](foo\\(and\\(bar\\))\n",
       {P({link({S("link")}, "foo(and(bar)")})}},
      {"destination in angle brackets", "[a](<\\(x\\)>)\n", {P({link({S("a")}, "(x)")})}},
      {"title", "[a](u \"\\(x\\)\")\n", {P({link({S("a")}, "u", "(x)")})}},
      {"link text is text", "[\\(x\\)](u) \\(y\\)\n", {P({link({M("x")}, "u"), S(" "), M("y")})}},
      {"image destination", "![a](\\(x\\))\n", {P({velmora::Image{{}, {S("a")}, {"(x)", ""}}})}},
      {"autolink",
       "<http://a.org/\\(x\\)> \\(y\\)\n",
       {P({link({S("http://a.org/\\(x\\)")}, "http://a.org/\\(x\\)"), S(" "), M("y")})}},
      {"raw html attribute",
       "<span title=\"\\(x\\)\">\\(y\\)</span>\n",
       {P({html("<span title=\"\\(x\\)\">"), M("y"), html("</span>")})},
       true},
      {"raw html comment",
       "a <!-- \\(x\\) --> b\n",
       {P({S("a "), html("<!-- \\(x\\) -->"), S(" b")})},
       true},
      {"not a tag: the formula stays", "a <b \\(x\\)> c\n", {P({S("a <b "), M("x"), S("> c")})}},
      {"not a destination: the formula stays",
       "a](\\(x\\) y z\n",
       {P({S("a]("), M("x"), S(" y z")})}},
  });
}

TEST(ParserPrepass, DropsByteOrderMark) {
  check({
      {"bom before a heading", "\xEF\xBB\xBF# Title\n", {H(1, {S("Title")})}},
      {"bom before front matter", "\xEF\xBB\xBF---\na: 1\n---\n", {Raw("yaml", "a: 1")}},
      {"later bom is text", "a\xEF\xBB\xBF\n", {P({S("a\xEF\xBB\xBF")})}},
  });
}

}  // namespace

namespace {

// A task item with no block at all gets a Plain holding just the marker; the
// parser never delivers one, so the tree is built by hand.
TEST(ParserBlocks, MarksAnEmptyTaskItemWithAPlain) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_node* list = cmark_node_new(CMARK_NODE_LIST);
  cmark_node_set_list_type(list, CMARK_BULLET_LIST);
  cmark_node* item = cmark_node_new(CMARK_NODE_ITEM);
  cmark_node_set_syntax_extension(item, cmark_find_syntax_extension("tasklist"));
  ASSERT_TRUE(cmark_gfm_extensions_set_tasklist_item_checked(item, true));
  cmark_node_append_child(list, item);
  mirvel::parser::ParseContext context;
  Blocks blocks = mirvel::parser::make_block(list, context);
  cmark_node_free(list);
  Blocks expected{Bullets({{Pl({S("☒"), Sp()})}})};
  EXPECT_TRUE(blocks == expected) << show(blocks);
}

// Content nested past the limit is kept as the text of the innermost block
// that still fits.
TEST(ParserBlocks, FlattensContentNestedPastTheLimit) {
  std::string markdown;
  const int levels = mirvel::parser::MAX_NESTING + 10;
  for (int i = 0; i < levels; ++i)
    markdown += std::string(2 * i, ' ') + "- x" + std::to_string(i) + "\n";
  Blocks blocks = mirvel::pipeline::parse_markdown(markdown, {}).blocks;
  const Blocks* level = &blocks;
  int depth = 0;
  while (!level->empty() && std::holds_alternative<velmora::BulletList>(level->back())) {
    const auto& list = std::get<velmora::BulletList>(level->back());
    ASSERT_EQ(list.items.size(), 1u);
    level = &list.items.front();
    ++depth;
  }
  EXPECT_EQ(depth, mirvel::parser::MAX_NESTING);
  std::string rest;
  for (int i = mirvel::parser::MAX_NESTING; i < levels; ++i) {
    rest += (rest.empty() ? "x" : " x") + std::to_string(i);
  }
  // The innermost kept item holds its paragraph and the list below it, each
  // flattened to its text.
  Blocks expected{Pl({S("x" + std::to_string(mirvel::parser::MAX_NESTING - 1))}), Pl({S(rest)})};
  EXPECT_TRUE(*level == expected) << show(*level);
}

// Containers opened on one line are limited; the markers beyond the limit are
// text.
TEST(ParserBlocks, LimitsContainersOpenedOnOneLine) {
  const int limit = mirvel::parser::prepass::MAX_LINE_CONTAINERS;
  std::string quotes;
  for (int i = 0; i < limit + 3; ++i) quotes += "> ";
  Blocks blocks = mirvel::pipeline::parse_markdown(quotes + "*q*\n", {}).blocks;
  const Blocks* level = &blocks;
  int depth = 0;
  while (level->size() == 1 && std::holds_alternative<velmora::BlockQuote>(level->front())) {
    level = &std::get<velmora::BlockQuote>(level->front()).content;
    ++depth;
  }
  EXPECT_EQ(depth, limit);
  Blocks expected{P({S("> > > "), velmora::Emph{{S("q")}}})};
  EXPECT_TRUE(*level == expected) << show(*level);
  check({{"fenced code keeps deep markers",
          "```\n" + quotes + "\n```\n",
          {Code("", quotes + "\n")}}});
}

// What the parser builds is a document the JSON form writes and reads back
// unchanged.
TEST(ParserDocument, SurvivesTheJsonForm) {
  const std::string markdown =
      "---\ntitle: t\n---\n# H *e*\n\na $x$ $$y$$ ^[n] \\(z\\) x[^1] `c` ~~s~~ [l](u \"t\") "
      "![i](p)<br>\n\n- [ ] a\n- [x] b\n\n3) o\n\n> q\n\n```py x\nprint()\n```\n\n"
      "| a | b |\n|:-|-:|\n| 1 | 2 |\n\n<div>h</div>\n\n***\n\n[^1]: f\n";
  velmora::Pandoc document = mirvel::pipeline::parse_markdown(markdown, {.preserve_html = true});
  EXPECT_TRUE(velmora::Pandoc::from_json(document.to_json()) == document) << document.to_json();
}

TEST(ParserConcurrency, ParsesOnManyThreadsAlike) {
  const std::string markdown =
      "# T\n\n$a$ ^[n] \\(b\\) x[^1] `\\(c\\)` ~~s~~ _a_~~b~~ *c*~d\n\n- [ ] t\n\n| a |\n|---|\n| "
      "$m$ "
      "|\n\n\\[\nx\n\\]\n\n[^1]: f\n";
  const Blocks expected = mirvel::pipeline::parse_markdown(markdown, {}).blocks;
  for (const char* kind : {"Strikeout", "InlineMath", "DisplayMath", "Note", "Table"}) {
    EXPECT_NE(show(expected).find(kind), std::string::npos) << kind << " in " << show(expected);
  }
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (!(mirvel::pipeline::parse_markdown(markdown, {}).blocks == expected)) ++mismatches;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

// The pages the calling thread faulted in while `work` ran: the memory it
// took afresh from the system.
template <typename F>
long pages_faulted_during(F&& work) {
  rusage before{};
  getrusage(RUSAGE_THREAD, &before);
  work();
  rusage after{};
  getrusage(RUSAGE_THREAD, &after);
  return after.ru_minflt - before.ru_minflt;
}

// A parse on a new thread reuses the memory of a parse finished on a thread
// that has ended, rather than faulting in fresh pages, which cost as much as
// the parse itself: hosts run each conversion on a thread of its own.
TEST(ParserConcurrency, ParseOnANewThreadReusesMemoryOfAnEndedOne) {
  std::string markdown;
  for (int i = 0; i < 20000; ++i) {
    markdown += "Paragraph *" + std::to_string(i) + "* with `code` and [a link](u).\n\n";
  }
  const auto parse_on_a_new_thread = [&markdown] {
    long pages = 0;
    std::thread([&] {
      pages = pages_faulted_during([&] { mirvel::parser::gfm::parse_document(markdown); });
    }).join();
    return pages;
  };
  // Work counted in pages faulted, not timed.
  const long first_pages = parse_on_a_new_thread();
  const long second_pages = parse_on_a_new_thread();
  EXPECT_GT(first_pages, 1000);  // the tree does take memory enough to tell
  EXPECT_LT(second_pages * 4, first_pages)
      << "pages faulted: first " << first_pages << ", second " << second_pages;
}

// What the parser keeps of finished parses for the next ones is freed when a
// caller that stays running asks: the application, once quiet, so that a
// long document's trees are not held while small ones follow.
TEST(ParserConcurrency, SpareMemoryIsFreedOnRequest) {
  std::string markdown;
  for (int i = 0; i < 20000; ++i) markdown += "Paragraph *" + std::to_string(i) + "*.\n\n";
  const auto parse_on_a_new_thread = [&markdown] {
    std::thread([&] { mirvel::parser::gfm::parse_document(markdown); }).join();
  };
  parse_on_a_new_thread();
  EXPECT_GE(mirvel::parser::gfm::spare_slab_bytes(), std::size_t{1} << 20);
  mirvel::pipeline::release_spare_memory();
  EXPECT_EQ(mirvel::parser::gfm::spare_slab_bytes(), 0u);
  parse_on_a_new_thread();  // parses go on taking slabs afresh
  EXPECT_GE(mirvel::parser::gfm::spare_slab_bytes(), std::size_t{1} << 20);
}

using Parse = void (*)(std::string_view, const mirvel::ParseOptions&,
                       const mirvel::parser::BlockSink&);

// The blocks a parse hands on, in order, as text.
std::string blocks_of(Parse parse, const std::string& markdown,
                      const mirvel::ParseOptions& options) {
  Blocks blocks;
  parse(markdown, options, [&blocks](Block block) { blocks.push_back(std::move(block)); });
  return show(blocks);
}

// parse_each parses the inlines of one top-level block at a time, after the
// block structure of the whole text: what it gives is what a parse of the
// whole text at once gives, for the cases where a block depends on the rest
// of the document (references, footnotes) or a construct spans blank lines.
TEST(ParserBlockByBlock, GivesTheBlocksOfAWholeParse) {
  std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"blank lines only", "\n\n  \n"},
      {"link reference defined after its use", "[a] and [b][c]\n\n[a]: /u \"t\"\n[c]: /v\n"},
      {"link reference defined before its use", "[a]: /u\n\ntext [a]\n"},
      {"link reference defined twice, the first counts", "[a]\n\n[a]: /one\n[a]: /two\n"},
      {"link reference defined in a quote", "[q] here\n\n> [q]: /quoted\n> text\n"},
      {"link reference defined in a list item", "[l]\n\n- item\n\n  [l]: /listed\n"},
      {"link reference labels compared case-folded",
       "[ÉTÉ] [Straße]\n\n[été]: /e\n[STRASSE]: /s\n"},
      {"footnote defined after its use", "a[^1] b\n\n[^1]: The *note*.\n"},
      {"footnote defined before its use", "[^1]: Before.\n\na[^1]\n"},
      {"footnote never defined", "a[^none] b [^ ] c [^]\n"},
      {"footnote referenced twice and in a later block", "a[^n]\n\nb[^n]\n\n[^n]: x\n"},
      {"footnote labels compared case-folded", "a[^Note] b[^NOTE]\n\n[^note]: n\n"},
      {"footnote labels outside ASCII", "a[^Été] b[^ß]\n\n[^été]: e\n\n[^SS]: s\n"},
      {"footnote unreferenced", "text\n\n[^u]: unused\n"},
      {"footnotes only", "[^a]: one\n\n[^b]: two\n"},
      {"footnote leading to another defined before it", "[^b]: B\n\nx[^a]\n\n[^a]: A[^b]\n"},
      {"footnote chain", "x[^1]\n\n[^1]: a[^2]\n\n[^2]: b[^3]\n\n[^3]: c\n"},
      {"footnote referring to itself", "x[^1]\n\n[^1]: see[^1]\n"},
      {"footnotes referring to each other", "x[^a]\n\n[^a]: A[^b]\n[^b]: B[^a]\n"},
      {"footnote of several blocks", "x[^1]\n\n[^1]: one\n\n    two\n\n    - three\n"},
      {"footnote in a table cell and a heading", "# H[^1]\n\n| a[^1] |\n|---|\n| b |\n\n[^1]: f\n"},
      {"footnote defined twice", "a[^x] b[^y]\n\n[^x]: one\n\n[^x]: dup\n\n[^y]: two\n"},
      {"footnote defined inside a footnote", "a[^o] b[^i]\n\n[^o]: outer\n\n    [^i]: inner\n"},
      {"footnote defined in a list item", "a[^l]\n\n- item\n\n  [^l]: in the list\n"},
      {"footnote defined in a quote", "a[^q]\n\n> [^q]: quoted\n"},
      {"escaped caret", "[\\^x] and [\\^]\n\n[^x]: no\n"},
      {"caret written as an entity", "[&#94;y] [&Hat;x] [&#x5E;z]\n\n[^x]: no\n"},
      {"caret written as an entity, footnotes parsed whole",
       "[&#94;y] [&Hat;x]\n\n[^x]: no\n\n[^x]: twice\n"},
      {"unresolved reference joins its text", "a [^u] b *c [^v]*\n"},
      {"inline notes", "a^[b *c*] d ^[x ^[y]] ^[unclosed\n"},
      {"fenced code spanning blank lines", "```\na\n\n\n[^x]\n```\n\nafter[^x]\n\n[^x]: n\n"},
      {"unclosed fence runs to the end", "text\n\n~~~\na\n\n[^x]: not a definition\n"},
      {"html blocks spanning blank lines",
       "<pre>\na\n\nb\n</"
       "pre>\n\n<!--\n\nc\n-->\n\n<?p\n\n?>\n\n<!X\n\n>\n\n<![CDATA[\n\n]]>\n\nend\n"},
      {"list with blank lines between items", "- a\n\n- b\n\n\n- c\n\n  more\n1. x\n\n2. y\n"},
      {"nested lists and quotes", "> - a\n>\n>   b\n> > c\n\n- [ ] t\n- [x] u\n"},
      {"tables", "| a | b |\n|:-|-:|\n| 1 | $x$ |\n| ~~s~~ | `c` |\n\ntext\n| not | a table |\n"},
      {"setext headings", "Title\n=====\n\nSub\n---\n\npara\ncontinued\n---\n"},
      {"front matter", "---\ntitle: $x$\n---\n\n# H\n\nbody[^1]\n\n[^1]: n\n"},
      {"tex delimiters", "\\(a\\) and\n\\[\nb\n\\]\n\n$$c$$ `\\(d\\)`\n"},
      {"indented code and thematic breaks", "    code\n\n    more\n\n***\n\n- - -\n"},
      {"html kept", "<div>\nx\n</div>\n\na <b>b</b><br>c\n"},
  };
  // Every note holds two references to the next definition: some 2^18
  // copies, past the budget of notes, which counts the whole document's nodes.
  std::string doubling = "a[^d0]\n\n";
  for (int i = 0; i < 18; ++i) {
    doubling += "[^d" + std::to_string(i) + "]: [^d" + std::to_string(i + 1) + "] [^d" +
                std::to_string(i + 1) + "]\n\n";
  }
  doubling += "[^d18]: *x*\n";
  ASSERT_NE(blocks_of(mirvel::parser::parse_each, doubling, {}).find("Note[]"),
            std::string::npos);  // the budget is spent
  cases.emplace_back("notes past the expansion budget", doubling);
  // Past the least budget, within that of the document's nodes: known
  // without counting them all once enough blocks have gone.
  std::string many;
  for (int i = 0; i < 2500; ++i) many += "a *b* *c* *d* *e* *f* [^a]\n\n";
  many += "[^a]:";
  for (int i = 0; i < 15; ++i) many += " *x*";
  cases.emplace_back("many references to one note", many + "\n");
  for (const auto& [name, markdown] : cases) {
    for (bool preserve_html : {false, true}) {
      const mirvel::ParseOptions options{.preserve_html = preserve_html};
      EXPECT_EQ(blocks_of(mirvel::parser::parse_each, markdown, options),
                blocks_of(mirvel::parser::parse_each_whole, markdown, options))
          << name << (preserve_html ? " (html kept)" : "");
    }
  }
}

// The same for texts made of two pieces each able to reach into the other:
// every ordered pair of them, after a line end or a blank line.
TEST(ParserBlockByBlock, GivesTheBlocksOfAWholeParseForPairsOfPieces) {
  const std::vector<std::string> pieces = {
      "para [r] x[^1] y[^A] ^[note]",
      "[r]: /u",
      "[^1]: one [r]",
      "[^a]: two[^1]",
      "    [^1]: indented",
      "> [^q]: quoted [r]",
      "> quote\ncontinued",
      "- item [^1]\n\n  [r]: /listed",
      "- a\n\n- b",
      "1. x\n2. y",
      "```\ncode\n\n[^1]: in code",
      "```",
      "<pre>\n\n[^1]: in html",
      "</pre>",
      "<!--",
      "-->",
      "| a | b |\n|---|---|\n| [^1] | $x$ |",
      "| c | d |",
      "Title\n===",
      "---",
      "***",
      "    indented code",
      "$$\nx^2\n$$",
      "\\(a\\) \\[b\\]",
      "# heading [^a]",
      "[&#94;1] [\\^1]",
      "text with *emphasis",
      "closing* and `code",
      "`",
  };
  int compared = 0;
  for (const std::string& first : pieces) {
    for (const std::string& second : pieces) {
      for (const char* between : {"\n", "\n\n"}) {
        const std::string markdown = first + between + second + "\n";
        ASSERT_EQ(blocks_of(mirvel::parser::parse_each, markdown, {.preserve_html = true}),
                  blocks_of(mirvel::parser::parse_each_whole, markdown, {.preserve_html = true}))
            << markdown;
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 2 * static_cast<int>(pieces.size() * pieces.size()));
}

// A note is its definition's blocks wherever the definition is, and a
// reference to no definition stays text, block by block as in a whole parse.
TEST(ParserBlockByBlock, ResolvesFootnotesAcrossBlocks) {
  check({
      {"definition before, between and after its references",
       "[^b]: B\n\na[^a]\n\n[^a]: A\n\nb[^b] c[^A]\n",
       {P({S("a"), N({P({S("A")})})}), P({S("b"), N({P({S("B")})}), S(" c"), N({P({S("A")})})})}},
      // Its label would be read from the entity's freed text.
      {"reference with the caret written as an entity stays text",
       "a[&#94;x] [&Hat;long label]\n\n[^x]: n\n",
       {P({S("a[^] [^]")})}},
      {"reference without definition stays text, joined with its neighbours",
       "a [^u] *b [^v]*\n",
       {P({S("a [^u] "), velmora::Emph{{S("b [^v]")}}})}},
  });
}

// The nodes of a subtree in document order, each as its type and literal.
std::string node_list(cmark_node* root) {
  std::string out;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (event != CMARK_EVENT_ENTER) continue;
    cmark_node* node = cmark_iter_get_node(iter);
    out.append(cmark_node_get_type_string(node)).append(" ");
    out.append(mirvel::parser::gfm::literal(node)).append("\n");
  }
  cmark_iter_free(iter);
  return out;
}

// Block by block, adjacent texts are joined as the parser's own
// consolidation joins them in a whole tree: the same nodes, and so the same
// node counts for the footnote budget.
TEST(ParserBlockByBlock, JoinsAdjacentTextsAsTheParserDoes) {
  const char* cases[] = {
      "",
      "a *b* c &amp; d &lt; e\n",
      "a\\*b\\*c \\\\ d\nsoft line\n",
      "[not a link] and [x]: y and ![no] image\n",
      "$5 and $6, a $x$ b ^[n *m* ] c ^[ d\n",
      "***a** b* `c` d <span>e</span> f\n",
      "| a &amp; b | c\\|d |\n|---|---|\n| *e* f | g ~~h~~ i |\n",
      "> q &copy; r\n> - s [t] u\n",
      "- a &amp; *b* c\n- d \\* e\n",
      "*a *b *c *d e* f* g* h*\n",
  };
  namespace gfm = mirvel::parser::gfm;
  for (const char* text : cases) {
    std::string whole;
    {
      const gfm::Document document = gfm::parse_document(text);
      const gfm::Document::Use use(document);
      cmark_consolidate_text_nodes(document.get());
      for (cmark_node* block = cmark_node_first_child(document.get()); block;
           block = cmark_node_next(block)) {
        whole += node_list(block);
      }
    }
    // A list or a table comes as it opens, its items or rows after it.
    std::string by_block;
    gfm::BlockByBlock blocks(text, nullptr);
    const gfm::Document::Use use(blocks.document());
    while (cmark_node* block = blocks.next()) {
      if (!blocks.in_children()) {
        by_block += node_list(block);
        continue;
      }
      by_block.append(cmark_node_get_type_string(block)).append(" \n");
      while (cmark_node* child = blocks.next_child()) by_block += node_list(child);
    }
    EXPECT_EQ(by_block, whole) << text;
  }
}

// The memory of parse trees, in the whole process: peak bytes held by a
// parse of the text, its blocks dropped as they come.
std::size_t parse_peak(Parse parse, const std::string& markdown) {
  mirvel::parser::gfm::reset_held_peak();
  parse(markdown, {}, [](Block) {});
  return mirvel::parser::gfm::held_bytes_peak();
}

// A document of many sections, each with the usual blocks and a footnote.
std::string sections(int count, int first = 0) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    const std::string n = std::to_string(i);
    text += "## Section " + n + "\n\nSome *emphasis*, **strong** and `code " + n +
            "`, a [link](https://example.org/" + n + ") and $x_" + n + "^2$ with a footnote[^n" +
            n + "] and ^[an *inline* note].\n\n- one\n- [x] two\n\n" + "| a | b |\n|---|--:|\n| " +
            n + " | **c** |\n\n```\ncode\n```\n\n> quoted\n\n" + "[^n" + n +
            "]: The note of section " + n + ".\n\n";
  }
  return text;
}

// Only the blocks of the whole text are held at once, with the inlines of
// the block being converted. The tree of a whole document of many short
// sections takes some 41 bytes per byte of text, most of it inline nodes;
// parsed block by block it holds under half of that, some 18 bytes per byte
// (the nodes of its blocks), at either size.
TEST(ParserBlockByBlock, HoldsTheInlinesOfOneBlockAtATime) {
  const std::string small = sections(1500);
  const std::string large = sections(3000);
  const auto per_byte = [](std::size_t bytes, const std::string& text) {
    return static_cast<double>(bytes) / static_cast<double>(text.size());
  };
  const double whole = per_byte(parse_peak(mirvel::parser::parse_each_whole, large), large);
  const double small_peak = per_byte(parse_peak(mirvel::parser::parse_each, small), small);
  const double large_peak = per_byte(parse_peak(mirvel::parser::parse_each, large), large);
  EXPECT_GT(whole, 30);  // what the measure sees of a whole tree
  EXPECT_LT(large_peak, 22) << "of " << whole;
  EXPECT_LT(large_peak, whole / 2);
  EXPECT_LT(large_peak, small_peak * 1.1) << "then " << small_peak;
}

// The bytes of text whose block structure parse_each has read as it hands
// on its first block, and at its end.
struct FirstBlockProgress {
  std::size_t at_first = 0;
  std::size_t at_end = 0;
  // Whether the first block came before the block structure of the whole
  // text was read, which the parse that gives the rest reads once or twice.
  bool handed_on_early() const { return at_first * 2 < at_end; }
};

FirstBlockProgress first_block_progress(const std::string& markdown) {
  mirvel::parser::gfm::reset_parsed_bytes();
  FirstBlockProgress progress;
  bool first = true;
  mirvel::parser::parse_each(markdown, {}, [&](Block) {
    if (std::exchange(first, false)) progress.at_first = mirvel::parser::gfm::parsed_bytes();
  });
  progress.at_end = mirvel::parser::gfm::parsed_bytes();
  return progress;
}

// The first blocks of a long text whose rest cannot change them reach the
// sink before the rest is parsed; a short text, or one whose first part uses
// a label defined at its end, has the block structure of the whole text read
// first for its definitions. The blocks are those of a whole parse either
// way.
TEST(ParserFirstBlocks, HandsOnTheFirstBlocksOfALongTextBeforeParsingTheRest) {
  const std::string long_text = sections(3000);
  const std::string late_label =
      "Uses [late] and [^late].\n\n" + long_text + "[late]: /u\n\n[^late]: The late note.\n";
  const struct {
    const char* name;
    std::string markdown;
    bool early;
  } cases[] = {
      {"long text", long_text, true},
      {"short text", sections(200), false},
      {"long text using labels defined at its end", late_label, false},
  };
  for (const auto& [name, markdown, early] : cases) {
    EXPECT_EQ(first_block_progress(markdown).handed_on_early(), early) << name;
    EXPECT_EQ(blocks_of(mirvel::parser::parse_each, markdown, {}),
              blocks_of(mirvel::parser::parse_each_whole, markdown, {}))
        << name;
  }
}

// Pieces able to reach across the end of the first part, or into it from the
// end of the text, around where the first part ends and again at the end of
// the text: every ordered pair gives the blocks of a whole parse, and the
// first blocks are handed on early for some pairs and not for others.
TEST(ParserFirstBlocks, GivesTheBlocksOfAWholeParseAcrossTheFirstPart) {
  const std::vector<std::string> pieces = {
      "Para [r] x[^1] y[^n3] ^[note]",
      "[r]: /u",
      "[^1]: one [r]",
      "[^n3]: defined again",
      "> [^q]: quoted [r]",
      "- item [^1]\n\n  [R]: /listed",
      "- a\n\n- b",
      "```\ncode\n\n[^1]: in code",
      "```\ncode\n\nText in code",
      "<pre>\n\n[^1]: in html",
      "<!--\n\nText in a comment",
      "    indented code\n\n    more",
      "| a | b |\n|---|---|\n| [^1] | $x$ |",
      "Title\n===",
      "# heading [^a]\n\n[^a]: the heading's note",
      "[\\[r]: /escaped",
      "text with *emphasis",
      "closing* and `code`",
  };
  // Plain paragraphs around a few sections, which parse fast: the first
  // part ends at the pair, and the text is some five times as long.
  const auto plain = [](std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += "Plain words on a line.\nAnd on another one.\n\n";
    return text;
  };
  const std::size_t part_bytes = mirvel::parser::settled_prefix::PART_BYTES;
  std::string head = sections(3);
  head += plain(part_bytes - 300 - head.size());
  const std::string tail = plain(mirvel::parser::settled_prefix::LEAST_BODY) + sections(3, 10000);
  int early = 0;
  int compared = 0;
  for (const std::string& first : pieces) {
    for (const std::string& second : pieces) {
      const std::string pair = first + "\n\n" + second + "\n\n";
      const std::string markdown = head + pair + "After the pair.\n\n" + tail + pair;
      ASSERT_EQ(blocks_of(mirvel::parser::parse_each, markdown, {.preserve_html = true}),
                blocks_of(mirvel::parser::parse_each_whole, markdown, {.preserve_html = true}))
          << pair;
      early += first_block_progress(markdown).handed_on_early() ? 1 : 0;
      ++compared;
    }
  }
  EXPECT_EQ(compared, static_cast<int>(pieces.size() * pieces.size()));
  EXPECT_GT(early, 0);
  EXPECT_LT(early, compared);
}

}  // namespace
