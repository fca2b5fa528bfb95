/*
 * Builds small document trees by hand and compares the Markdown written for them with the exact
 * text expected, chiefly through tables of named cases. Rows that concern blocks go through
 * check_documents and format_blocks, hence through the whole pipeline with its blank lines, note
 * definitions and final line feed. Rows that concern inlines go through check_inlines, which
 * writes them in a fresh WriteContext, while escaping, wrapping, width and moving of spaces are
 * tested by direct calls. Cases share no state; one test keeps a WriteContext over several calls
 * to follow the queue of notes. The tests at the end feed deep nesting and very long input, and
 * check that the work grows linearly.
 */
#include "mirvel/formatter.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../ast_build.hpp"
#include "../work_count.hpp"
#include "mirvel/formatter/context.hpp"
#include "mirvel/pipeline.hpp"

namespace mirvel::formatter {
namespace {

using namespace ast_build;

// Lets a case state the width of a fence as a sum. An opening line with the info " abc" is 76
// tildes plus 4 characters, 80 columns in all, and the closing line is 80 tildes.
std::string tildes(std::size_t n) {
  return std::string(n, '~');
}

// Takes the blocks by value and moves them into the document, so a caller may pass a copy and keep
// its own, or move in a tree that is costly to copy. Without a second argument the flags have
// their defaults.
std::string format_blocks(Blocks blocks, FormatOptions options = {}) {
  return pipeline::format_document(velmora::Pandoc{{}, std::move(blocks), {1, 20}}, options);
}

// One row of a table, filled by position: in the third place "{}" stands for the default flags,
// and in the second for a document without blocks. The expected text is compared whole, so a
// missing final line feed or a blank too many fails the case.
struct DocumentCase {
  std::string name;
  Blocks blocks;
  FormatOptions options;
  std::string expected;
};

// Uses EXPECT_EQ rather than an assertion that returns, so one wrong row does not hide the rows
// after it. Failures in all tables point at this same line, and the printed name tells which row
// it was. The blocks are copied, since the cases are const and format_blocks consumes its
// argument.
void check_documents(const std::vector<DocumentCase>& cases) {
  for (const DocumentCase& c : cases) {
    EXPECT_EQ(format_blocks(c.blocks, c.options), c.expected) << "case: " << c.name;
  }
}

// Flags not named here keep their defaults, so each row shows the effect of the flags it names and
// no other.
constexpr FormatOptions WRAP{.wrap = true};
constexpr FormatOptions TIGHT{.tight_lists = true};
constexpr FormatOptions BACKTICKS{.code_backticks = true};
// Designators must follow the order in which FormatOptions declares its members; swapping the two
// would not compile.
constexpr FormatOptions NARROW_TIGHT{.tight_lists = true, .narrow_indents = true};

// ---- Document and blocks ----

TEST(FormatterDocument, JoinsBlocksWithBlankLinesAndEndsWithOneLineFeed) {
  // Front matter goes by position: a raw yaml block gets its "---" lines as the first block of the
  // document and is copied verbatim anywhere else. A Null in front writes nothing but still takes
  // the first place. Blocks that write nothing also add no blank line, so "a", an empty paragraph
  // and "b" give "a\n\nb\n", and a document with no output has no final line feed either.
  check_documents({
      {"empty document", {}, {}, ""},
      {"only blocks that are not written",
       {velmora::Div{{}, {para("x")}}, velmora::Null{}, velmora::LineBlock{{words("x")}},
        velmora::DefinitionList{{{words("t"), {{para("d")}}}}}},
       {},
       ""},
      {"two paragraphs", {para("a"), para("b")}, {}, "a\n\nb\n"},
      {"empty paragraph dropped", {para("a"), para(Inlines{}), para("b")}, {}, "a\n\nb\n"},
      {"front matter first", {raw("yaml", "title: x"), para("b")}, {}, "---\ntitle: x\n---\n\nb\n"},
      {"yaml later is verbatim", {para("a"), raw("yaml", "k: v")}, {}, "a\n\nk: v\n"},
      {"yaml after a block that writes nothing is verbatim",
       {velmora::Null{}, raw("yaml", "k: v")},
       {},
       "k: v\n"},
      {"raw html verbatim", {raw("html", "<div>x</div>")}, {}, "<div>x</div>\n"},
      // Mend: the reader would drop it as a byte-order mark.
      {"text starting with U+FEFF", {para("\xEF\xBB\xBFx")}, {}, "&#xFEFF;x\n"},
      {"U+FEFF later", {para("a"), para("\xEF\xBB\xBFx")}, {}, "a\n\n\xEF\xBB\xBFx\n"},
      {"rule", {rule()}, {}, "***\n"},
  });
}

TEST(FormatterDocument, EscapesLineStartsOfParagraphs) {
  // What needs an escape depends on where lines break, so wrapping decides first. After 79 columns
  // "===" does not fit in 80, lands on its own line and would turn the text above into a heading.
  // In the case of every wrapped line, "2. " and 77 letters fill 80 columns exactly; the backslash
  // added afterwards makes 81, so it is not counted in the width. Lines of a formula get "{}"
  // instead, an empty group that shows nothing, where a backslash would change the formula.
  check_documents({
      {"number and period", {para("1. x")}, {}, "1\\. x\n"},
      {"longer number", {para(Inlines{str("12. a")})}, {}, "12\\. a\n"},
      {"number without space stays", {para("1.x")}, {}, "1.x\n"},
      {"number and parenthesis", {para("1) x")}, {}, "1\\) x\n"},
      {"number and period alone", {para(Inlines{str("2024.")})}, {}, "2024\\.\n"},
      {"number alone stays", {para("2024")}, {}, "2024\n"},
      {"plus", {para("+ x")}, {}, "\\+ x\n"},
      {"equals signs alone", {para("==")}, {}, "\\==\n"},
      {"equals signs wrapped onto their own line",
       {para(std::string(79, 'a') + " === " + std::string(79, 'b'))},
       WRAP,
       std::string(79, 'a') + "\n\\===\n" + std::string(79, 'b') + "\n"},
      {"equals sign among text stays", {para("= x")}, {}, "= x\n"},
      {"minus", {para("- x")}, {}, "\\- x\n"},
      {"every wrapped line",
       {para(std::string(79, 'a') + " 2. " + std::string(77, 'b') + " - c")},
       WRAP,
       std::string(79, 'a') + "\n2\\. " + std::string(77, 'b') + "\n\\- c\n"},
      {"lone formula lines get braces",
       {para(Inlines{display_math("a\n- b\n+ c\n* d\n3. e\n4) f\n=")})},
       {},
       "$$\na\n{}- b\n{}+ c\n{}* d\n{}3. e\n{}4) f\n{}=\n$$\n"},
      // Mend: every line that could start a block of its own is protected.
      {"lone formula lines that would start other blocks get braces",
       {para(Inlines{display_math(
           "a\n# b\n> c\n<div>\n```\n~~~\n|x|\n:-\n___\n[^1]: d\n  # e\n\\]\nf # g")})},
       {},
       "$$\na\n{}# b\n{}> c\n{}<div>\n{}```\n{}~~~\n{}|x|\n{}:-\n{}___\n{}[^1]: d\n{}  # "
       "e\n{}\\]\nf # "
       "g\n$$\n"},
      {"lone formula lines of subscripts keep their text",
       {para(Inlines{display_math("a\n_1\n_ _")})},
       {},
       "$$\na\n_1\n_ _\n$$\n"},
      {"lone formula is not wrapped",
       {para(Inlines{display_math(std::string(60, 'x') + " " + std::string(60, 'y'))})},
       WRAP,
       "$$\n" + std::string(60, 'x') + " " + std::string(60, 'y') + "\n$$\n"},
      {"lone inline formula is not wrapped",
       {para(Inlines{math(std::string(60, 'x') + " " + std::string(60, 'y'))})},
       WRAP,
       "$" + std::string(60, 'x') + " " + std::string(60, 'y') + "$\n"},
      {"lines of formulas side by side get braces",
       {para(Inlines{math("a\n- b"), math("c\n# d")})},
       {},
       "$a\n{}- b$$c\n{}# d$\n"},
  });
}

TEST(FormatterDocument, WritesHeadingsWithHashesOfTheirLevel) {
  // The level is held between 1 and 100: 0 gives one hash, 9 gives nine, and the huge level gives
  // 100 instead of a string of a trillion characters. A heading has to stay on one line, which is
  // why a hard break inside it turns into a space.
  check_documents({
      {"level 2", {header(2, words("Two words"))}, {}, "## Two words\n"},
      {"level 0 counts as 1", {header(0, words("x"))}, {}, "# x\n"},
      {"level 9", {header(9, words("x"))}, {}, "######### x\n"},
      {"hard break becomes a space",
       {header(1, {str("a"), line_break(), str("b")})},
       {},
       "# a b\n"},
      {"trimmed", {header(1, {space(), str("a"), space()})}, {}, "# a\n"},
      {"absurd level is capped",
       {header(1'000'000'000'000, words("x"))},
       {},
       std::string(100, '#') + " x\n"},
  });
}

TEST(FormatterDocument, FencesCodeWithTildesOfTheWidthOrBackquotes) {
  // The opening line shares the width with its info: 76 tildes, a space and "abc" make 80. Info of
  // 90 characters leaves no room, and the fence stops shrinking at three tildes, the shortest that
  // opens a block, while the closing line keeps 80. Inside a quote the marker takes 4 columns, so
  // both lines have 76. A fence of backquotes cannot have a backquote in its info, so that case
  // uses tildes even under BACKTICKS.
  check_documents({
      {"class abc", {code_block("x\n", {"abc"})}, {}, tildes(76) + " abc\nx\n" + tildes(80) + "\n"},
      {"no class", {code_block("x")}, {}, tildes(80) + "\nx\n" + tildes(80) + "\n"},
      {"classes joined by spaces",
       {code_block("x", {"a", "b"})},
       {},
       tildes(76) + " a b\nx\n" + tildes(80) + "\n"},
      {"trailing empty lines removed", {code_block("x\n\n\n")}, BACKTICKS, "```\nx\n```\n"},
      {"inner empty lines kept", {code_block("x\n\ny")}, BACKTICKS, "```\nx\n\ny\n```\n"},
      {"backticks with class", {code_block("x", {"abc"})}, BACKTICKS, "```abc\nx\n```\n"},
      {"backquote in the class falls back to tildes",
       {code_block("x", {"a`b"})},
       BACKTICKS,
       tildes(76) + " a`b\nx\n" + tildes(80) + "\n"},
      {"inside a quote",
       {quote({code_block("x")})},
       {},
       ">   " + tildes(76) + "\n>   x\n>   " + tildes(76) + "\n"},
      {"long info keeps a fence of three",
       {code_block("x", {std::string(90, 'c')})},
       {},
       "~~~ " + std::string(90, 'c') + "\nx\n" + tildes(80) + "\n"},
  });
}

// Mend: the blank line between two inner blocks carries the quote marker, so
// that they read back as one quote.
TEST(FormatterDocument, QuotesEveryLineOfEachInnerBlock) {
  // Each level puts four columns in front of its lines, and blank lines lose the spaces after the
  // last marker, as in ">   >". Between two separate quotes the blank line has no marker,
  // otherwise they would read as one. The wrapped case proves the narrower width: 38 + 1 + 38 is
  // 77 columns, which would fit in 80 but not in 76.
  check_documents({
      {"two paragraphs", {quote({para("a"), para("b")})}, {}, ">   a\n>\n>   b\n"},
      {"nested", {quote({quote({para("a")})})}, {}, ">   >   a\n"},
      {"nested after a paragraph",
       {quote({para("a"), quote({para("b"), para("c")})})},
       {},
       ">   a\n>\n>   >   b\n>   >\n>   >   c\n"},
      {"list inside is loose even when tight",
       {quote({bullets({{plain(words("a"))}, {plain(words("b"))}})})},
       TIGHT,
       ">   -   a\n>\n>   -   b\n"},
      {"quote after a quote stays apart",
       {quote({para("a")}), quote({para("b")})},
       {},
       ">   a\n\n>   b\n"},
      {"wrapped paragraph inside a quote uses width minus 4",
       {quote({para(std::string(38, 'a') + " " + std::string(38, 'b'))})},
       WRAP,
       ">   " + std::string(38, 'a') + "\n>   " + std::string(38, 'b') + "\n"},
  });
}

TEST(FormatterDocument, WritesNoteDefinitionsAfterTheirTopLevelBlock) {
  // Numbers follow the order of the references, and definitions wait until the top-level block is
  // complete, as one placed between two items would split the list. Further lines of a definition
  // are indented by four, which comes off the width: 70 + 1 + 7 is 78 columns, too many for 76. A
  // note that writes nothing still gets "[^1]:", so that its reference has a target. In the last
  // case the definition of 2 comes after "d", since it was found while that of 1 was being
  // written.
  check_documents({
      {"two notes in one paragraph",
       {para({str("a"), note({para("x")}), str("b"), note({para("y")})}), para("c")},
       {},
       "a[^1]b[^2]\n\n[^1]: x\n\n[^2]: y\n\nc\n"},
      {"numbers run on across paragraphs",
       {para({str("a"), note({para("x")})}), para({str("b"), note({para("y")})})},
       {},
       "a[^1]\n\n[^1]: x\n\nb[^2]\n\n[^2]: y\n"},
      {"note of two paragraphs and a code block",
       {para({str("a"), note({para("p"), para("q"), code_block("c\nd")})})},
       BACKTICKS,
       "a[^1]\n\n[^1]: p\n\n    q\n\n    ```\n    c\n    d\n    ```\n"},
      {"note inside a list item follows the whole list",
       {bullets({{plain({str("a"), note({para("n")})})}, {plain(words("b"))}})},
       TIGHT,
       "-   a[^1]\n-   b\n\n[^1]: n\n"},
      {"note paragraphs wrap at 76",
       {para({str("a"), note({para(std::string(70, 'x') + " yyyyyyy")})})},
       WRAP,
       "a[^1]\n\n[^1]: " + std::string(70, 'x') + "\n    yyyyyyy\n"},
      {"note without content gets an empty definition",
       {para({str("a"), note({})}), para({str("b"), note({velmora::Div{{}, {para("x")}}})})},
       {},
       "a[^1]\n\n[^1]:\n\nb[^2]\n\n[^2]:\n"},
      {"note inside a note waits for the next block",
       {para({str("a"), note({para({str("b"), note({para("c")})})})}), para("d")},
       {},
       "a[^1]\n\n[^1]: b[^2]\n\nd\n\n[^2]: c\n"},
  });
}

// Mend: the notes referenced from notes of the last block have no next block;
// they are written at the end instead of being lost.
TEST(FormatterDocument, WritesNotesOfNotesOfTheLastBlock) {
  // A note inside a note is found, numbered and queued while the outer definition is written. One
  // pass over the queue therefore uncovers the next level, and the three-level case passes only if
  // passes go on until the queue is empty.
  check_documents({
      {"two levels",
       {para({str("a"), note({para({str("b"), note({para("c")})})})})},
       {},
       "a[^1]\n\n[^1]: b[^2]\n\n[^2]: c\n"},
      {"three levels",
       {para({str("a"), note({para({str("b"), note({para({str("c"), note({para("d")})})})})})})},
       {},
       "a[^1]\n\n[^1]: b[^2]\n\n[^2]: c[^3]\n\n[^3]: d\n"},
  });
}

// ---- Inlines ----

std::string inlines_text(Inlines inlines) {
  // A new context for each call starts the note numbers at 1 again and keeps one case from seeing
  // the notes of another. Definitions queued here are dropped with the context. The text comes
  // back without the work done on a whole paragraph, so blanks at its ends and a missing final
  // line feed show up in the expected strings.
  WriteContext context(FormatOptions{});
  return format_inlines(std::move(inlines), context);
}

struct InlineCase {
  std::string name;
  Inlines inlines;
  std::string expected;
};

// Works as check_documents does, but without flags: inlines are written with the default options.
// Each list is copied because inlines_text consumes it.
void check_inlines(const std::vector<InlineCase>& cases) {
  for (const InlineCase& c : cases) {
    EXPECT_EQ(inlines_text(c.inlines), c.expected) << "case: " << c.name;
  }
}

TEST(FormatterEscaping, EscapesSymbolsThatWouldStartSyntax) {
  // An underscore is escaped when one side of it is a blank or an end of the text, so "snake_case"
  // stays and "a _b" does not; the no-break space and other non-ASCII blanks count as blanks. An
  // "&" is escaped before a word that follows a blank or starts the text, and anywhere before a
  // complete reference: "a&b;" is one, "a&b" is not, and "a&#;" has no digits. Broken UTF-8 bytes
  // pass through unchanged, and the stray lead byte before "_" must not swallow it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a*b", "a\\*b"},
      {"1 < 2", "1 \\< 2"},
      {"x|y", "x\\|y"},
      {"C#", "C\\#"},
      {"\\*`$~#^<>|", "\\\\\\*\\`\\$\\~\\#\\^\\<\\>\\|"},
      {"[a](b)!+-.={}\"'", "[a\\](b)!+-.={}\"'"},
      {"snake_case", "snake_case"},
      {"_x", "\\_x"},
      {"x_", "x\\_"},
      {"a _b", "a \\_b"},
      {"a_ b", "a\\_ b"},
      {"a\u00a0_b", "a\u00a0\\_b"},
      {"&amp;", "\\&amp;"},
      {"a&b", "a&b"},
      // Mend: an "&" that starts a character reference is escaped anywhere.
      {"a&amp;b", "a\\&amp;b"},
      {"x&#123;", "x\\&\\#123;"},
      {"x&#x1F;", "x\\&\\#x1F;"},
      {"a&b;", "a\\&b;"},
      {"a&#;", "a&\\#;"},
      {"a&#xZ;", "a&\\#xZ;"},
      // Mend: "[^" would open a footnote reference even with "^" escaped,
      // and the "]" of an escaped "[" is escaped so that brackets stay pairs
      // (in a link's text the bare "]" would end the text).
      {"[^1]", "\\[\\^1\\]"},
      {"[x]", "[x]"},
      // Mend: "](" would end the text of a link.
      {"[a](b)", "[a\\](b)"},
      {"[[^x]](y)", "[\\[\\^x\\]\\](y)"},
      {"& b", "& b"},
      {"x &y", "x \\&y"},
      {"x\u3000&y", "x\u3000\\&y"},
      {"&", "&"},
      {"日本語_テキスト", "日本語_テキスト"},
      {"\xff_\xe4\xb8", "\xff_\xe4\xb8"},
      {"\xe4_", "\xe4\\_"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(escape_symbols(text), expected) << "text: " << text;
  }
}

TEST(FormatterInlines, EscapesJoinedStrAsOneText) {
  // Escaping runs over the joined text and not over each Str. Taken alone, "_b" starts with an
  // underscore and would become "\_b"; behind "a" the underscore is inside a word and stays bare.
  check_inlines({
      {"underscore between joined Str", {str("a"), str("_b")}, "a_b"},
      {"underscore at end of joined Str", {str("a_"), space(), str("b")}, "a\\_ b"},
  });
}

// Mend: no space goes in to make a delimiter pair, as the text read back
// would have it ("a *(x)* b" reads as "a (x) b"): between a letter and
// punctuation a delimiter neither opens nor closes, and that emphasis is left
// out, its text kept.
TEST(FormatterInlines, KeepsTheTextWhereEmphasisCannotPairBesideLetters) {
  // Both delimiters are written or neither: in "a.5b" the opening one alone fails beside the
  // period, yet the closing one goes too. An ordinary Space at an end of the content moves outside
  // the delimiters, while a soft break or a no-break space stays in and is written as a reference.
  // Strikeout keeps the same rules as emphasis.
  check_inlines({
      {"punctuation both sides", {str("a"), emph({str("(x)")}), str("b")}, "a(x)b"},
      {"punctuation only at start", {str("a"), emph({str(".5")}), str("b")}, "a.5b"},
      {"punctuation with a blank outside", {str("a "), emph({str("(x)")}), str(" b")}, "a *(x)* b"},
      {"letters", {str("a"), emph({str("x")}), str("b")}, "a*x*b"},
      {"non-ASCII letter before", {str("é"), strong({str("(x)")})}, "é(x)"},
      {"non-letter before", {str("-"), emph({str("(x)")})}, "-*(x)*"},
      {"spaces moved out of strong", {strong({space(), str("x"), space()})}, " **x** "},
      {"empty emphasis", {str("a"), emph({}), str("b")}, "ab"},
      {"emphasis of spaces only", {str("a"), emph({space(), space()}), str("b")}, "a  b"},
      // Mend: a blank at an end of the content is a character reference, as
      // "* x*" would read back as no emphasis.
      {"soft break stays inside", {emph({soft_break(), str("x")})}, "*&#32;x*"},
      {"no-break space alone", {emph({str("\u00a0")})}, "*&#160;*"},
      {"neighbours joined", {emph({str("a")}), emph({str("b")})}, "*ab*"},
      // "a~~(x)~~b" would read back with its tildes as text.
      {"strikeout beside letters", {str("a"), strike({str("(x)")}), str("b")}, "a(x)b"},
      {"strikeout of letters", {str("a"), strike({str("x")}), str("b")}, "a~~x~~b"},
      {"empty strikeout", {strike({})}, ""},
  });
}

// Mend: inline math keeps single dollars wherever it stands, which the
// reader takes back as inline math; double dollars would read back as
// display math. Formulas side by side stay apart.
TEST(FormatterMath, WritesInlineMathBetweenSingleDollars) {
  const auto display = display_math;
  // A single dollar closes a formula when no blank stands before it and no digit after it. So the
  // dollar in "a$b" is escaped, while those in "a $ b" and "a$1" stay, as do dollars within the
  // braces of "\text". The same rule makes a digit right behind the formula a reference, "&#50;"
  // for "2". An odd backslash at the end would escape a single closing dollar, hence the double
  // ones for "x\". Wrapping treats the formula as one word: 70 + 1 + 11 columns exceed 80, so it
  // moves down whole.
  check_documents({
      {"lone formula", {para(Inlines{math(" x^2 \n")})}, {}, "$x^2$\n"},
      {"formulas side by side stay apart",
       {para(Inlines{math("\\sin"), math("x"), display("y"), display("z"), math("w")})},
       {},
       "$\\sin$$x$$$y$$$$z$$$w$\n"},
      {"lone formula before a line break", {para(Inlines{math("a"), line_break()})}, {}, "$a$\n"},
      {"lone display formula", {para(Inlines{display("x")})}, {}, "$$\nx\n$$\n"},
      {"lone display formula before a line break",
       {para(Inlines{display("x"), line_break()})},
       {},
       "$$\nx\n$$\n"},
      {"inline among text", {para(Inlines{str("a"), space(), math("x")})}, {}, "a $x$\n"},
      {"display among text", {para(Inlines{str("a"), display("x")})}, {}, "a$$x$$\n"},
      {"holding an escaped dollar", {para(Inlines{str("a "), math("\\$5")})}, {}, "a $\\$5$\n"},
      {"holding a dollar after a blank", {para(Inlines{math("a $ b")})}, {}, "$a $ b$\n"},
      {"holding a dollar in text",
       {para(Inlines{math("\\text{if $x$}")})},
       {},
       "$\\text{if $x$}$\n"},
      {"holding a dollar that would close it",
       {para(Inlines{str("a "), math("a$b")})},
       {},
       "a $a\\$b$\n"},
      {"holding dollars side by side", {para(Inlines{math("a$$b")})}, {}, "$a\\$\\$b$\n"},
      {"starting with a dollar", {para(Inlines{math("$x")})}, {}, "$\\$x$\n"},
      {"a dollar alone", {para(Inlines{str("a "), math("$")})}, {}, "a $\\$$\n"},
      {"a dollar before a digit stays", {para(Inlines{math("a$1")})}, {}, "$a$1$\n"},
      {"ending in an escaping backslash",
       {para(Inlines{str("a "), math("x\\")})},
       {},
       "a $$x\\$$\n"},
      {"ending in an escaped backslash",
       {para(Inlines{str("a "), math("x\\\\")})},
       {},
       "a $x\\\\$\n"},
      {"blanks inside the ends are trimmed",
       {para(Inlines{str("a "), math(" x ")})},
       {},
       "a $x$\n"},
      // Without its blank a control space at the end would leave a lone
      // backslash, a command without a name; with it, single dollars would
      // not hold the formula, and double ones would make it display math:
      // it is written as "~", the same space.
      {"ending in a control space",
       {para(Inlines{str("a "), math("x \\ "), str(" b")})},
       {},
       "a $x ~$ b\n"},
      {"ending in a control space and more blanks",
       {para(Inlines{str("a "), math(" x\\\u00A0  ")})},
       {},
       "a $x\\\u00A0$\n"},
      {"ending in an escaped backslash and a blank",
       {para(Inlines{str("a "), math("x\\\\ ")})},
       {},
       "a $x\\\\$\n"},
      {"lone formula ending in a control space", {para(Inlines{math("x\\ ")})}, {}, "$x~$\n"},
      {"a digit after the closer",
       {para(Inlines{str("a "), math("x"), str("2 b")})},
       {},
       "a $x$&#50; b\n"},
      {"a digit after a later formula only",
       {para(Inlines{math("x"), str(" "), math("y"), str("2")})},
       {},
       "$x$ $y$&#50;\n"},
      {"in a heading", {header(1, {math("n")})}, {}, "# $n$\n"},
      {"in emphasis in a heading", {header(1, {emph({math("n")})})}, {}, "# *$n$*\n"},
      {"alone in a cell", {table({{plain(Inlines{math("x")})}}, {})}, {}, "| $x$ |\n|-----|\n"},
      {"alone behind a task box",
       {bullets({{para({str("\u2610"), space(), math("x")})}})},
       {},
       "-   [ ] $x$\n"},
      {"not broken by wrapping",
       {para(Inlines{str(std::string(70, 'a') + " "), math("x + y + z")})},
       WRAP,
       std::string(70, 'a') + "\n$x + y + z$\n"},
  });
}

TEST(FormatterInlines, WritesEachElementKind) {
  // The expected "@doe99" is made from this key; the inlines carried by the Cite, here "ignored",
  // do not reach the output.
  const velmora::Citation doe{"doe99", {}, {}, velmora::CitationMode::AuthorInText, 0, 0};
  // Elements without content write nothing at all, since marks around nothing would read back as
  // text. Neighbouring code is joined because "`a``b`" would read as one span holding two
  // backquotes. Several hard breaks in a row become one, and those at the end are dropped, having
  // no line to lead to.
  check_inlines({
      {"code", {code("a|b")}, "`a|b`"},
      {"code with a backquote", {code("a`b")}, "`` a`b ``"},
      {"empty code", {code("")}, ""},
      {"code neighbours joined", {code("a"), code("b")}, "`ab`"},
      {"empty math", {math("  ")}, ""},
      {"raw inline", {velmora::RawInline{"html", "<b>"}}, "<b>"},
      {"link equal to url", {hyperlink({str("http://x.org")}, "http://x.org")}, "<http://x.org>"},
      {"link", {hyperlink(words("the site"), "http://x.org")}, "[the site](http://x.org)"},
      {"image with space", {image({str("alt")}, "my pic.png")}, "![alt](<my pic.png>)"},
      {"image with unbalanced parenthesis", {image({}, "a)b")}, "![](<a)b>)"},
      {"image", {image({}, "p.png")}, "![](p.png)"},
      {"soft break", {str("a"), soft_break(), str("b")}, "a b"},
      {"line breaks counted once", {line_break(), line_break(), str("x")}, "  \nx"},
      {"trailing line break dropped", {str("x"), line_break(), line_break()}, "x"},
      // Inlines without a Markdown mark keep their content.
      {"scripts, small capitals, quotations and spans",
       {velmora::Superscript{{str("a")}}, velmora::Subscript{{str("b")}},
        velmora::SmallCaps{{str("c")}},
        velmora::Quoted{velmora::QuoteType::DoubleQuote, {str("d")}},
        velmora::Span{{}, {str("e")}}},
       "<sup>a</sup><sub>b</sub>c\u201Cd\u201De"},
      {"single quotation with emphasis inside",
       {velmora::Quoted{velmora::QuoteType::SingleQuote, {str("x"), space(), emph({str("y")})}}},
       "\u2018x *y*\u2019"},
      {"script content escaped, empty script dropped",
       {str("m"), velmora::Superscript{{str("2*")}}, velmora::Subscript{{}}},
       "m<sup>2\\*</sup>"},
      {"sentence of the issue",
       {str("He"), space(), str("said"), space(),
        velmora::Quoted{velmora::QuoteType::DoubleQuote, {str("hello"), space(), str("there")}},
        space(), str("and"), space(),
        velmora::Span{velmora::Attr{"", {"x"}, {}}, {str("marked"), space(), str("text")}}, space(),
        str("and"), space(), str("H"), velmora::Subscript{{str("2")}}, str("O")},
       "He said \u201Chello there\u201D and marked text and H<sub>2</sub>O"},
      {"citation", {velmora::Cite{{doe}, {str("ignored")}}}, "@doe99"},
  });
}

// Mend: a code span whose text holds a run of backquotes is delimited by a
// longer run, so that the inner run cannot close it.
TEST(FormatterInlines, DelimitsCodeByALongerRunThanAnyInside) {
  // The longest run decides, wherever it stands: "`a```b`" has runs of 1, 3 and 1, so its
  // delimiter is 4 long. The space inside each end keeps a backquote at the edge from merging with
  // the delimiter, and the reader takes that space off again.
  check_inlines({
      {"double", {code("a``b")}, "``` a``b ```"},
      {"triple among singles", {code("`a```b`")}, "```` `a```b` ````"},
  });
}

// Mend: the reader takes one space off each end of a span that starts and
// ends with one, so such text gets one more on each side.
TEST(FormatterInlines, KeepsTheSpacesAtBothEndsOfCode) {
  // Text with a space at one end only, or made of spaces only, is left alone by the reader and so
  // gets no padding. Where there is also a backquote, one added space on each side serves both
  // purposes: " a`b " has two spaces at each end in the output, not three.
  check_inlines({
      {"spaces at both ends", {code(" a ")}, "`  a  `"},
      {"space at one end", {code(" a")}, "` a`"},
      {"only spaces", {code("  ")}, "`  `"},
      {"backquote and spaces", {code(" a`b ")}, "``  a`b  ``"},
  });
}

// Mends: "<url>" only where it reads back as the same link, angle brackets
// where a bare destination would not, and escapes the reader would take.
TEST(FormatterInlines, WritesLinkDestinationsThatReadBackAlike) {
  // The short form needs a scheme or a mail address, so "docs/a.md" is written out although text
  // and target are equal. Counting parentheses is not enough: "a)(b" has one of each, but the
  // first would already end the destination, hence the angle brackets. A backslash is doubled
  // where it would escape the next character, such as punctuation or the closing parenthesis, and
  // stays single before a letter. "&amp;" in a target becomes "&amp;amp;", since the reader
  // decodes references there too.
  check_inlines({
      {"relative link with its own text",
       {hyperlink({str("docs/a.md")}, "docs/a.md")},
       "[docs/a.md](docs/a.md)"},
      {"address", {hyperlink({str("me@x.org")}, "mailto:me@x.org")}, "<me@x.org>"},
      {"address shown otherwise",
       {hyperlink({str("mail")}, "mailto:me@x.org")},
       "[mail](mailto:me@x.org)"},
      {"uri holding an ampersand",
       {hyperlink({str("a")}, "http://x.org/?a=1&b=2")},
       "[a](http://x.org/?a=1&b=2)"},
      {"empty link", {hyperlink({}, "")}, "[]()"},
      {"link without text", {hyperlink({}, "http://x.org")}, "[](http://x.org)"},
      {"space", {hyperlink({str("a")}, "x y.md")}, "[a](<x y.md>)"},
      {"unbalanced parenthesis", {hyperlink({str("a")}, "a(b")}, "[a](<a(b>)"},
      {"backslash at the end", {hyperlink({str("a")}, "x\\")}, "[a](x\\\\)"},
      {"closing parenthesis first", {hyperlink({str("a")}, "a)(b")}, "[a](<a)(b>)"},
      {"balanced parentheses", {hyperlink({str("a")}, "a(b)c")}, "[a](a(b)c)"},
      {"angle brackets", {hyperlink({str("a")}, "<a>b")}, "[a](<\\<a\\>b>)"},
      {"backslash before punctuation", {hyperlink({str("a")}, "a\\*b")}, "[a](a\\\\*b)"},
      {"backslash before a letter", {hyperlink({str("a")}, "a\\b")}, "[a](a\\b)"},
      {"character reference", {hyperlink({str("a")}, "a&amp;b")}, "[a](a&amp;amp;b)"},
  });
}

// Mend: the spaces beside a hard break are dropped rather than piled up in
// front of it.
TEST(FormatterInlines, DropsTheSpacesBesideHardBreaks) {
  // The break itself is two spaces and a line feed, so "a  " in front of it would otherwise leave
  // four spaces. A soft break behind it goes as well, because it would be written as a space at
  // the start of the line.
  check_inlines({
      {"spaces", {str("a"), space(), line_break(), space(), str("b")}, "a  \nb"},
      {"inside text", {str("a  "), line_break(), str("  b")}, "a  \nb"},
      {"soft break after", {str("a"), line_break(), soft_break(), str("b")}, "a  \nb"},
  });
}

// Notes that hold no note are queued as the text of their definitions, one
// text for those queued one after another; a note that holds a note is
// queued as its blocks, its own references numbered once it is written.
TEST(FormatterInlines, NumbersNotesAndQueuesTheirDefinitions) {
  WriteContext context(FormatOptions{});
  EXPECT_TRUE(context.notes.empty());
  // note_number holds the number the next reference will get, not the count of notes so far; after
  // four references it is 5.
  EXPECT_EQ(context.note_number, 1u);
  EXPECT_TRUE(context.at_document_start);
  const Inlines inlines = {note({para("x")}), note({para("y z")}),
                           note({para({str("in"), note({para("deep")})})}), note({para("w")})};
  EXPECT_EQ(format_inlines(inlines, context), "[^1][^2][^3][^4]");
  EXPECT_EQ(context.note_number, 5u);
  // Four notes give three entries. The first two hold no note and share one text, the third is
  // kept as blocks, and the fourth cannot join the first text, since that would put its definition
  // before the third.
  ASSERT_EQ(context.notes.size(), 3u);
  EXPECT_FALSE(context.notes[0].lines.empty());
  EXPECT_EQ(context.notes[1].number, 3u);
  // An entry with empty lines is one whose blocks are still to be written; its number is stored so
  // that the definition gets the 3 already used by the reference.
  EXPECT_TRUE(context.notes[1].lines.empty());
  EXPECT_FALSE(context.notes[2].lines.empty());
  std::vector<std::string> written;
  // The lambda appends, so the test does not depend on how the lines are divided among its calls.
  // The inner note becomes 5 although its definition precedes that of 4: numbers 1 to 4 were given
  // out before any definition was written.
  write_pending_notes(context, [&written](std::vector<Line>& lines) {
    for (const Line& line : lines) written.push_back(line.text);
  });
  EXPECT_EQ(written, (std::vector<std::string>{"[^1]: x", "[^2]: y z", "[^3]: in[^5]", "[^4]: w"}));
  // The note in the note, numbered as that was written, then queued.
  EXPECT_EQ(context.note_number, 6u);
  written.clear();
  // A second call is needed because the first one queues the inner note without writing it. Code
  // that must end with an empty queue has to repeat the call until nothing is left. The list is
  // cleared before, as the lambda would otherwise add to the old lines.
  write_pending_notes(context, [&written](std::vector<Line>& lines) {
    for (const Line& line : lines) written.push_back(line.text);
  });
  EXPECT_EQ(written, std::vector<std::string>{"[^5]: deep"});
  EXPECT_TRUE(context.notes.empty());
}

TEST(FormatterInlines, MoveSpacesTakesOnlySpaceOutOfEmphasis) {
  // Moving stops at the first inline that is not a Space: the soft break keeps its place, and so
  // does the blank inside "x ", which is part of a Str. The space taken out at the end stands
  // beside the one already there, and the two are not merged.
  const Inlines moved = move_spaces({emph({space(), soft_break(), str("x "), space()}), space()});
  const Inlines expected = {space(), emph({soft_break(), str("x ")}), space(), space()};
  EXPECT_EQ(moved, expected);
}

// ---- Wrapping and widths ----

std::string repeat_words(std::string_view word, std::size_t count) {
  // Puts single spaces between the words and none at the end, so the width is easy to work out: 16
  // times "abcd" is 16 * 4 + 15 = 79 columns. A count of 0 gives an empty string.
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += word;
  }
  return text;
}

TEST(FormatterWrap, BreaksAtSpacesByDisplayWidth) {
  // Twenty "a" with their spaces take 39 columns, and one more would make 41. Eight words of two
  // wide characters take 8 * 4 + 7 = 39 as well, so width is counted in columns and not in bytes.
  // Lines are broken at spaces alone, which leaves longer words and unspaced runs whole, and line
  // feeds already in the text stay where they are.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {repeat_words("a", 50),
       repeat_words("a", 20) + "\n" + repeat_words("a", 20) + "\n" + repeat_words("a", 10)},
      {std::string(60, 'w'), std::string(60, 'w')},
      {"x " + std::string(60, 'w') + " y", "x\n" + std::string(60, 'w') + "\ny"},
      {repeat_words("中文", 10), repeat_words("中文", 8) + "\n" + repeat_words("中文", 2)},
      {"中中中中中中中中中中中中中中中中中中中中中中中中中",
       "中中中中中中中中中中中中中中中中中中中中中中中中中"},
      {"aa  bb", "aa  bb"},
      {"a\nb", "a\nb"},
      {"", ""},
      {"a\n\nb", "a\n\nb"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(wrap(text, 40), expected) << "text: " << text;
  }
}

// Mend: wrapping never turns spaces into a hard break, nor a hard break into a
// paragraph break.
TEST(FormatterWrap, KeepsHardBreaksAndMakesNoNewOnes) {
  const std::string full(40, 'x');
  // The two spaces of a hard break do not count in the width: 40 letters and a break stay on one
  // line. In the third row 38 + 2 + 1 is 41 columns, so the line ends between the words and both
  // spaces are dropped; left before the line feed, they would form a hard break.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {full + "  \nb", full + "  \nb"},
      {std::string(39, 'x') + "  \nb", std::string(39, 'x') + "  \nb"},
      {std::string(38, 'x') + "  b", std::string(38, 'x') + "\nb"},
      {"a b  ", "a b  "},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(wrap(text, 40), expected) << "text: " << text;
  }
  // Repeats the first row with a real LineBreak through the whole pipeline, so that wrapping and
  // the writing of breaks are tested together.
  EXPECT_EQ(format_blocks({para({str(full), line_break(), str("b")})}, WRAP), full + "  \nb\n");
}

// Mend: no line break inside a code span, a formula or a destination in
// angle brackets, and none before a word that would open a block.
TEST(FormatterWrap, BreaksNeitherInsideCodeNorBeforeBlockSyntax) {
  // The lengths tempt a plain wrap into the wrong place. After 30 columns a space and "`aa" still
  // fit in 40 and the twelve letters do not, so a break would fall inside the span. After 38
  // columns no word of two or more fits, so the next one would start a line.
  const std::string x30(30, 'x');
  const std::string x38(38, 'x');
  const std::string b12(12, 'b');
  // An escaped backquote opens no span, so that row does break behind "aa". Before a fence, a tag
  // or "[^1]:" the line may grow beyond 40, and the break comes at the next space, if there is
  // one. "[^1]" without its colon is a plain reference and may start a line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {x30 + " `aa  " + b12 + "` c", x30 + "\n`aa  " + b12 + "` c"},
      {x30 + " $$aa " + b12 + "$$ c", x30 + "\n$$aa " + b12 + "$$ c"},
      {x30 + " [t](<aa " + b12 + ">) c", x30 + "\n[t](<aa " + b12 + ">) c"},
      {x30 + " \\`aa " + b12 + "`", x30 + " \\`aa\n" + b12 + "`"},
      {x38 + " ```x", x38 + " ```x"},
      {x38 + " ~~~x", x38 + " ~~~x"},
      {x38 + " <div> y", x38 + " <div>\ny"},
      {x38 + " [^1]: y", x38 + " [^1]:\ny"},
      {x38 + " [^1] y", x38 + "\n[^1] y"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(wrap(text, 40), expected) << "text: " << text;
  }
}

TEST(FormatterWrap, MeasuresEastAsianWideCharactersAsTwoColumns) {
  // Combining marks and the zero width space take no column, and half-width letters take one. A
  // byte that is not valid UTF-8 counts as one column, so that broken text still has a width and
  // can be wrapped or padded.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"abc", 3}, {"中文", 4},   {"é", 1},      {"e\u0301", 1}, {"ｱ", 1},        {"Ａ", 2},
      {"😀", 2},   {"\u200b", 0}, {"한국어", 6}, {"", 0},        {"\xff\xfe", 2},
  };
  for (const auto& [text, width] : cases) {
    EXPECT_EQ(display_width(text), width) << "text: " << text;
  }
}

TEST(FormatterWrap, WrapsParagraphsToTheirWidthButNotBelow40) {
  // Sixteen words take 79 columns, and the seventeenth would make 84.
  check_documents({
      {"top level at 80",
       {para(repeat_words("abcd", 17))},
       WRAP,
       repeat_words("abcd", 16) + "\nabcd\n"},
  });
}

TEST(FormatterWrap, WrapsDeepInsideQuotesAtNoLessThan40) {
  Block quoted = para(repeat_words("ab", 15));
  std::string prefix;
  for (int i = 0; i < 12; ++i) {
    quoted = quote({std::move(quoted)});
    prefix += ">   ";
  }
  // Twelve markers take 48 columns, which leaves 32 of 80, so the lower limit of 40 applies. It
  // holds 13 words (13 * 2 + 12 = 38) where 32 would hold 11. The finished lines are longer than
  // 80, which is accepted in exchange for readable text.
  EXPECT_EQ(format_blocks({std::move(quoted)}, WRAP),
            prefix + repeat_words("ab", 13) + "\n" + prefix + "ab ab\n");
}

// ---- Tables ----

TEST(FormatterTable, PadsCellsToTheColumnDisplayWidth) {
  // The separator has two dashes more than the column is wide, for the blanks around the cell:
  // width 3 gives five dashes. An alignment colon replaces a dash, so it does not change the
  // width. The longest row sets the number of columns, the header included, and shorter rows are
  // filled with empty cells. Columns beyond the list of alignments are written without one.
  check_documents({
      {"two columns",
       {table({cell("a"), cell("bb")}, {{cell("ccc"), cell("d")}})},
       {},
       "| a   | bb |\n|-----|----|\n| ccc | d  |\n"},
      {"wide characters",
       {table({cell("名前"), cell("x")}, {{cell("ab"), cell("y")}})},
       {},
       "| 名前 | x |\n|------|---|\n| ab   | y |\n"},
      {"longer body row pads the header",
       {table({cell("a")}, {{cell("b"), cell("c")}})},
       {},
       "| a |   |\n|---|---|\n| b | c |\n"},
      {"shorter body row is padded",
       {table({cell("a"), cell("b")}, {{cell("c")}})},
       {},
       "| a | b |\n|---|---|\n| c |   |\n"},
      {"no header cells and no rows", {table({}, {})}, {}, "|  |\n||\n"},
      // Mend: the alignments are written in the separator line; caption and
      // widths are not.
      {"alignments in the separator",
       {velmora::Table{{str("cap")},
                       {velmora::Alignment::AlignRight, velmora::Alignment::AlignCenter,
                        velmora::Alignment::AlignLeft, velmora::Alignment::AlignDefault},
                       {0.25, 0.25, 0.25, 0.25},
                       {cell("a"), cell("b"), cell("c"), cell("d")},
                       {}}},
       {},
       "| a | b | c | d |\n|--:|:-:|:--|---|\n"},
      {"a column without alignment",
       {velmora::Table{{}, {velmora::Alignment::AlignCenter}, {}, {cell("a"), cell("bbbb")}, {}}},
       {},
       "| a | bbbb |\n|:-:|------|\n"},
  });
}

TEST(FormatterTable, PutsEachCellOnOneLine) {
  // A line feed would end the row, so paragraphs and hard breaks are joined by "<br>" and the
  // lines of code by a space. Bars are escaped even in code and formulas, because the row is split
  // at bars before its inlines are read. The backslash counts in the width: "x\|y" is 4 wide and
  // gets 6 dashes. Blocks without text still count as pieces, so a rule and raw html leave one
  // "<br>" between two empty ones.
  check_documents({
      {"two paragraphs", {table({{para("x"), para("y")}}, {})}, {}, "| x<br>y |\n|--------|\n"},
      {"hard break",
       {table({{plain({str("x"), line_break(), str("y")})}}, {})},
       {},
       "| x<br>y |\n|--------|\n"},
      {"code block lines", {table({{code_block("a\nb")}}, {})}, {}, "| a b |\n|-----|\n"},
      {"pipe escaped", {table({cell("x|y")}, {})}, {}, "| x\\|y |\n|------|\n"},
      {"pipe in code, math and link escaped too",
       {table(
           {{plain({code("a|b"), str(" "), math("|x|"), str(" "), hyperlink({str("t")}, "u|v")})}},
           {})},
       {},
       "| `a\\|b` $\\|x\\|$ [t](u\\|v) |\n|--------------------------|\n"},
      {"list and quote texts: each item behind its marker",
       {table({{bullets({{plain(words("a"))}, {plain(words("b"))}}), quote({para("c")})}}, {})},
       {},
       "| - a<br>- b<br>c |\n|-----------------|\n"},
      {"numbered list with a nested list in a cell",
       {table({{velmora::OrderedList{velmora::ListAttributes{3},
                                     {{para("x"), bullets({{plain(words("y"))}})}, {para("z")}}}}},
              {})},
       {},
       "| 3. x<br>- y<br>4. z |\n|---------------------|\n"},
      {"table in a cell: a row a piece, cells between escaped bars",
       {table({{para("before"), table({{plain(words("a"))}, {plain(words("b"))}},
                                      {{{plain(words("c"))}, {plain(words("d"))}}})}},
              {})},
       {},
       "| before<br>a \\| b<br>c \\| d |\n|----------------------------|\n"},
      {"blocks without text",
       {table({{rule(), raw("html", "<b>")}}, {})},
       {},
       "| <br> |\n|------|\n"},
  });
}

// ---- Lists and task items ----

Blocks item(std::string_view text) {
  // One list item with a single Plain block. Such items leave the spacing to the flags, so the
  // same pair is used for the tight and the loose layout.
  return {plain(words(text))};
}

TEST(FormatterList, WritesMarkersByTheFlags) {
  // Markers are filled up to four columns, as in "9.  a" and "10. b", and keep at least one space
  // when longer; with narrow indents they get just that one. Numbers are counted as unsigned
  // 64-bit values, so a start of -1 is written as 2^64 - 1, and the next item wraps to 0.
  check_documents({
      {"bullets tight", {bullets({item("a"), item("b")})}, TIGHT, "-   a\n-   b\n"},
      {"bullets loose", {bullets({item("a"), item("b")})}, {}, "-   a\n\n-   b\n"},
      {"bullets narrow", {bullets({item("a"), item("b")})}, NARROW_TIGHT, "- a\n- b\n"},
      {"ordered from 9",
       {ordered(9, {item("a"), item("b"), item("c")})},
       TIGHT,
       "9.  a\n10. b\n11. c\n"},
      {"ordered narrow",
       {ordered(9, {item("a"), item("b"), item("c")})},
       NARROW_TIGHT,
       "9. a\n10. b\n11. c\n"},
      {"parenthesis delimiter still gets a period",
       {velmora::OrderedList{
           {1, velmora::ListNumberStyle::Decimal, velmora::ListNumberDelim::OneParen},
           {item("a")}}},
       {},
       "1.  a\n"},
      {"negative start wraps unsigned",
       {ordered(-1, {item("a"), item("b")})},
       TIGHT,
       "18446744073709551615. a\n0.  b\n"},
      {"list after a paragraph is separated",
       {para("p"), bullets({item("a"), item("b")}), para("q")},
       TIGHT,
       "p\n\n-   a\n-   b\n\nq\n"},
  });
}

TEST(FormatterList, IndentsFurtherLinesByTheMarkerLength) {
  // The indent is that of the item's own marker: in the narrow list "9. " gives three columns and
  // "10. " four. Two paragraphs in one item make the whole list loose in spite of the tight flag,
  // but a nested list behind the text does not. The marker also comes off the width: 16 words need
  // 79 columns, more than the 76 left, so the last one moves down, and a fence in an item has 76
  // tildes.
  check_documents({
      {"two paragraphs",
       {bullets({{para("a"), para("b")}, item("c")})},
       TIGHT,
       "-   a\n\n    b\n\n-   c\n"},
      {"nested list after the first paragraph stays tight",
       {bullets({{plain(words("a")), bullets({item("b")})}})},
       TIGHT,
       "-   a\n    -   b\n"},
      {"first block a list",
       {bullets({{bullets({item("a"), item("b")})}})},
       TIGHT,
       "-   -   a\n    -   b\n"},
      {"item without blocks", {bullets({{}, item("a")})}, TIGHT, "-   \n\n-   a\n"},
      {"narrow ordered indentation",
       {ordered(9, {{para("a"), para("b")}, {para("c"), para("d")}})},
       NARROW_TIGHT,
       "9. a\n\n   b\n\n10. c\n\n    d\n"},
      {"wrapped item at 80 minus marker",
       {bullets({item(repeat_words("abcd", 16))})},
       WRAP,
       "-   " + repeat_words("abcd", 15) + "\n    abcd\n"},
      {"code block in an item fences at the item width",
       {bullets({{code_block("x")}})},
       WRAP,
       "-   " + tildes(76) + "\n    x\n    " + tildes(76) + "\n"},
  });
}

TEST(FormatterList, WritesTaskBoxesWithoutCountingThemInTheIndent) {
  // A box must be a sign standing alone or followed by a blank, so "☐x" stays text. It counts
  // neither in the indent nor in the width: the text wraps at 76 as if there were no box, and the
  // first line of the wrapped item is 4 + 4 + 74 = 82 columns long.
  check_documents({
      {"ticked", {bullets({{plain({str("☒"), space(), str("done")})}})}, {}, "-   [x] done\n"},
      {"unticked", {bullets({{plain({str("☐"), space(), str("open")})}})}, {}, "-   [ ] open\n"},
      {"ordered", {ordered(1, {{plain({str("☐"), space(), str("text")})}})}, {}, "1.  [ ] text\n"},
      {"no text after the box", {bullets({{plain({str("☐")})}})}, {}, "-   [ ] \n"},
      {"marker joined to text is not a box", {bullets({{plain({str("☐x")})}})}, {}, "-   ☐x\n"},
      {"wrapped task item",
       {bullets({{para({str("☒"), space(), str(repeat_words("abcd", 16))})}})},
       WRAP,
       "-   [x] " + repeat_words("abcd", 15) + "\n    abcd\n"},
      // Mend: a block after a box without text follows on the next line; a
      // blank line there would end the item, and behind the box the block
      // would be paragraph text.
      {"heading after a box without text",
       {bullets({{plain({str("☐"), space()}), header(1, words("h"))}})},
       {},
       "-   [ ] \n    # h\n"},
      {"table after a box without text",
       {bullets({{plain({str("☒"), space()}), table({cell("a")}, {{cell("b")}})}})},
       {},
       "-   [x] \n    | a |\n    |---|\n    | b |\n"},
      {"narrow and tight",
       {bullets({{plain({str("☐"), space()}), code_block("x")}, item("b")})},
       NARROW_TIGHT,
       "- [ ] \n  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n "
       " "
       "x\n  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n- "
       "b\n"},
  });
}

// Mend: an item whose first block writes nothing gives its marker to the
// next block, which a blank line after the bare marker would leave outside.
TEST(FormatterList, PutsTheMarkerOnTheFirstBlockThatWritesSomething) {
  // An item whose paragraph is empty keeps the list tight, "-   \n-   a\n", unlike an item that
  // has no blocks at all, which makes it loose. The bare marker is still written, so the item is
  // not lost.
  check_documents({
      {"heading after an empty paragraph",
       {bullets({{para(Inlines{}), header(2, words("h"))}})},
       {},
       "-   ## h\n"},
      {"empty paragraph alone", {bullets({{para(Inlines{})}, item("a")})}, TIGHT, "-   \n-   a\n"},
  });
}

// ---- Bad input ----

TEST(FormatterBadInput, FormatsNestingOf500Levels) {
  Block quoted = para("x");
  Block listed = para("y");
  Inline emphasised = str("z");
  // Each tree is moved into the next level. Braces would copy it every time, as elements of an
  // initializer list cannot be moved out, and the work would grow with the square of the depth.
  // The emphasis gets an "a" at each level, so text lost at some depth would show in the count of
  // 500.
  for (int i = 0; i < 500; ++i) {
    quoted = quote(only(std::move(quoted)));
    listed = bullets(only(only(std::move(listed))));
    Inlines content = only(str("a"));
    content.push_back(std::move(emphasised));
    emphasised = emph(std::move(content));
  }
  std::string expected;
  for (int i = 0; i < 500; ++i) expected += ">   ";
  expected += "x\n\n";
  for (int i = 0; i < 500; ++i) expected += "-   ";
  expected += "y\n\n";
  // Emphasis directly inside emphasis is written as the one emphasis (the
  // runs "*a*a" would not nest when read back).
  expected += "*" + std::string(500, 'a') + "z*\n";
  Blocks blocks = only(std::move(quoted));
  blocks.push_back(std::move(listed));
  blocks.push_back(para(only(std::move(emphasised))));
  EXPECT_EQ(format_blocks(std::move(blocks), TIGHT), expected);
}

// Notes inside notes are written one after another, not nested, and the
// whole chain is drained at the end of the document.
TEST(FormatterBadInput, WritesAChainOf500NotesInsideNotes) {
  Inline noted = note(only(para("end")));
  // Builds from the inside out: the innermost note, "end", is made first and is written last, as
  // number 500. With it the 499 rounds make 500 notes, each holding the reference to the next.
  for (int i = 0; i < 499; ++i) {
    Inlines content = only(str("n"));
    content.push_back(std::move(noted));
    noted = note(only(para(std::move(content))));
  }
  Inlines text = only(str("a"));
  text.push_back(std::move(noted));
  std::string expected = "a[^1]\n";
  for (int i = 1; i < 500; ++i) {
    expected += "\n[^" + std::to_string(i) + "]: n[^" + std::to_string(i + 1) + "]\n";
  }
  expected += "\n[^500]: end\n";
  EXPECT_EQ(format_blocks(only(para(std::move(text)))), expected);
}

TEST(FormatterBadInput, LeavesOutContentNestedBeyondTheLimit) {
  Block quoted = para("x");
  Block listed = para("y");
  Inline emphasised = str("z");
  // The depth lies beyond the limit, while the 500 levels of the tests above lie within it. The
  // text sits at the innermost level alone, so nothing of the three blocks remains, not even
  // markers or extra blank lines, and the paragraphs around them are written as usual.
  for (int i = 0; i < 3000; ++i) {
    quoted = quote(only(std::move(quoted)));
    listed = bullets(only(only(std::move(listed))));
    emphasised = emph(only(std::move(emphasised)));
  }
  Blocks blocks = only(para("before"));
  blocks.push_back(std::move(quoted));
  blocks.push_back(std::move(listed));
  blocks.push_back(para(only(std::move(emphasised))));
  blocks.push_back(para("after"));
  EXPECT_EQ(format_blocks(std::move(blocks)), "before\n\nafter\n");
}

// Text of about `size` bytes that needs escaping, wrapping and wide characters.
std::string escaped_text(std::size_t size) {
  // Appends whole units of 17 bytes, so the result may exceed the size by up to 16 bytes but never
  // ends inside a multi-byte character. The last character is a blank.
  std::string text;
  while (text.size() < size) text += "word_ *x* 中文 ";
  return text;
}

TEST(FormatterBadInput, FormatsAMillionCharacterParagraphInLinearTime) {
  // Holds a function that makes the input instead of the input itself, because linear growth can
  // be judged only by formatting the same shape at two sizes.
  struct Case {
    const char* name;
    std::function<Blocks(std::size_t k)> make;  // k units of input, k is 1 or 2
    FormatOptions options;
  };
  // Each shape strains a different scan: many escapes and breaks, a word with no place to break, a
  // run of backquotes that the fence must exceed, and a cell whose width sets the length of the
  // separator. Going back to the start of the text at every step would make the work grow with the
  // square of the size.
  const Case cases[] = {
      {"one long Str",
       [](std::size_t k) { return only(para(Inlines{str(escaped_text(500'000 * k))})); }, WRAP},
      {"one long word",
       [](std::size_t k) { return only(para(Inlines{str(std::string(500'000 * k, 'a'))})); }, WRAP},
      {"one long code line",
       [](std::size_t k) { return only(code_block(std::string(500'000 * k, '`'))); }, BACKTICKS},
      {"one long cell",
       [](std::size_t k) { return only(table({cell(escaped_text(500'000 * k))}, {})); },
       FormatOptions{}},
  };
  for (const Case& c : cases) {
    work_count::expect_linear(
        c.make, [&](const Blocks& blocks) { format_blocks(blocks, c.options); }, c.name);
  }
  // Linear work proves nothing about the text, so the larger inputs are also compared with what
  // they should give. This start is 24 columns wide, well before the first wrap, so it holds for
  // the paragraph and the cell alike. For the code block the size is enough: a line of 1,000,000
  // backquotes and two fences one backquote longer.
  const std::string start_of_text = "word\\_ \\*x\\* 中文 word\\_";
  EXPECT_EQ(format_blocks(cases[0].make(2), WRAP).substr(0, start_of_text.size()), start_of_text);
  EXPECT_EQ(format_blocks(cases[1].make(2), WRAP), std::string(1'000'000, 'a') + "\n");
  // Three line feeds.
  EXPECT_EQ(format_blocks(cases[2].make(2), BACKTICKS).size(), 1'000'000 + 2 * 1'000'001 + 3);
  EXPECT_EQ(format_blocks(cases[3].make(2)).substr(0, 2 + start_of_text.size()),
            "| " + start_of_text);
}

// Makes 100,000 * k words as separate inlines, each followed by a Space, so the paragraph also
// ends in one. The cost tested here is that of joining many small pieces, not of scanning one long
// text.
Blocks many_inlines(std::size_t k) {
  Inlines many;
  for (std::size_t i = 0; i < 100'000 * k; ++i) {
    many.push_back(str("w"));
    many.push_back(space());
  }
  return only(para(std::move(many)));
}

TEST(FormatterBadInput, FormatsManyInlinesExactly) {
  // Forty words take 79 columns and one more would make 81. With the line feed that is 80
  // characters, so 82 reach just into the second line and show where the first break fell.
  EXPECT_EQ(format_blocks(many_inlines(2), WRAP).substr(0, 82),
            repeat_words("w", 40) + "\n" + "w ");
}

TEST(FormatterBadInput, FormatsManyInlinesInLinearTime) {
  // The blocks are passed by value and moved on, so formatting does not copy the long list of
  // inlines a second time.
  work_count::expect_linear(many_inlines,
                            [](Blocks blocks) { format_blocks(std::move(blocks), WRAP); });
}

}  // namespace
}  // namespace mirvel::formatter
