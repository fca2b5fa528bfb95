// A long paragraph given to the formatter a piece at a time is written as
// the paragraph of all its pieces is, byte for byte: for generated inlines
// full of delimiters, escapes, formulas, code, links and notes cut at every
// kind of place, for the paragraphs the parser gives in pieces, and for the
// paragraphs of real documents repeated to a long length, under every flag.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "../ast_build.hpp"
#include "../shared_corpus.hpp"
#include "flag_combinations.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/formatter/wrap.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/pipeline.hpp"

namespace mirvel::formatter {
namespace {

using namespace ast_build;
using test::every_flag_combination;
using test::flags_of;

// A paragraph as the pieces it is given in.
using Pieces = std::vector<Inlines>;
// A document's top-level blocks, some paragraphs given in pieces.
using Part = std::variant<Block, Pieces>;

Inlines joined(const Pieces& pieces) {
  Inlines all;
  for (const Inlines& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

// The text of the document with every paragraph given whole.
std::string format_whole(const std::vector<Part>& parts, const FormatOptions& options) {
  std::string text;
  Writer writer(options, [&text](std::string_view piece) { text += piece; });
  for (const Part& part : parts) {
    if (const auto* block = std::get_if<Block>(&part)) {
      writer.add(*block);
    } else {
      writer.add(para(joined(std::get<Pieces>(part))));
    }
  }
  std::move(writer).finish();
  return text;
}

// The text of the document with the paragraphs in pieces given a piece at a
// time.
std::string format_in_pieces(const std::vector<Part>& parts, const FormatOptions& options) {
  std::string text;
  Writer writer(options, [&text](std::string_view piece) { text += piece; });
  for (const Part& part : parts) {
    if (const auto* block = std::get_if<Block>(&part)) {
      writer.add(*block);
      continue;
    }
    writer.open_paragraph();
    for (const Inlines& piece : std::get<Pieces>(part)) writer.add_to_paragraph(piece);
    writer.close_paragraph();
  }
  std::move(writer).finish();
  return text;
}

void expect_same_in_pieces(const std::vector<Part>& parts, const std::string& name,
                           const std::vector<FormatOptions>& all_options) {
  for (const FormatOptions& options : all_options) {
    const std::string whole = format_whole(parts, options);
    ASSERT_EQ(format_in_pieces(parts, options), whole)
        << "case: " << name << ", flags " << flags_of(options);
  }
}

std::vector<FormatOptions> wrap_options() {
  return {FormatOptions{.wrap = false}, FormatOptions{.wrap = true}};
}

// The inlines cut into pieces of 1 to `longest` inlines each.
Pieces cut(const Inlines& inlines, std::mt19937& random, std::size_t longest) {
  Pieces pieces;
  std::uniform_int_distribution<std::size_t> length(1, longest);
  for (std::size_t at = 0; at < inlines.size();) {
    const std::size_t end = std::min(inlines.size(), at + length(random));
    pieces.emplace_back(inlines.begin() + static_cast<std::ptrdiff_t>(at),
                        inlines.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return pieces;
}

// Words that the formatter escapes, guards or wraps around: delimiters,
// brackets, line-start syntax, character references, blanks that are not
// ASCII, wide characters, and long words.
const std::vector<std::string> WORDS = {
    "word",
    "b2",
    "a*b",
    "_x_",
    "!",
    "\\",
    "`",
    "``",
    "$",
    "$5",
    "[",
    "]",
    "[a]:",
    "[^1]:",
    "](",
    "<div>",
    "&amp;",
    "&",
    "1.",
    "12)",
    "+",
    "-",
    "===",
    "#",
    "x~~y",
    "~",
    "|",
    "'",
    "\"",
    "(",
    ")",
    "\u00A0",
    "\u3000",
    "漢字",
    "é",
    "```",
    "~~~",
    "http://x.y",
    "a_b_c",
    "*",
    "**",
    "__",
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
};

// Generated inlines over the words, with every inline kind the formatter
// writes, nested up to `depth` levels.
class InlineGenerator {
 public:
  explicit InlineGenerator(std::uint32_t seed) : random_(seed) {}

  Inlines list(std::size_t length, int depth) {
    Inlines inlines;
    for (std::size_t i = 0; i < length; ++i) inlines.push_back(element(depth));
    return inlines;
  }

  std::mt19937& random() { return random_; }

 private:
  Inline element(int depth) {
    const int kind = pick(depth > 0 ? 22 : 14);
    switch (kind) {
      case 0:
      case 1:
      case 2:
        return space();
      case 3:
        return soft_break();
      case 4:
        return line_break();
      case 5:
        return code(word() + (pick(2) == 0 ? " " : "`x"));
      case 6:
        return math(pick(2) == 0 ? "x^2 + y_1" : "a $ b");
      case 7:
        return display_math("\\sum_i x_i");
      case 8:
        return Inline{velmora::RawInline{"html", pick(2) == 0 ? "<b>" : "<i title=\"`\">"}};
      case 9:
        return note({para(words("a note with *text*"))});
      default:
        break;
    }
    if (kind < 14) return str(word() + (pick(3) == 0 ? word() : ""));
    switch (kind % 4) {
      case 0:
        return emph(list(1 + pick(3), depth - 1));
      case 1:
        return strong(list(1 + pick(3), depth - 1));
      case 2:
        return strike(list(1 + pick(3), depth - 1));
      default:
        return hyperlink(list(1 + pick(2), depth - 1), pick(2) == 0 ? "/u" : "a b(c");
    }
  }

  std::string word() {
    return WORDS[static_cast<std::size_t>(pick(static_cast<int>(WORDS.size())))];
  }
  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }

  std::mt19937 random_;
};

TEST(ParagraphPieces, GeneratedParagraphsAreWrittenAsWhole) {
  const std::vector<FormatOptions> all = every_flag_combination();
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    InlineGenerator generator(seed);
    const Inlines inlines = generator.list(40 + seed % 200, 2);
    const std::size_t longest = 1 + seed % 4;
    // Between lists, so that the paragraph's place in the sequence of blocks
    // counts too (a list after a list takes the other markers).
    const std::vector<Part> parts = {bullets({{para("one")}}),
                                     cut(inlines, generator.random(), longest),
                                     bullets({{para("two")}}), cut(inlines, generator.random(), 1)};
    expect_same_in_pieces(parts, "seed " + std::to_string(seed), all);
  }
}

// Pieces that end right beside what the rest of the paragraph decides on.
TEST(ParagraphPieces, PiecesEndingWhereTheNextPieceDecides) {
  const std::string line_of_79(79, 'x');
  const std::string stretch_of_words = "word word word word word word word word word word word";
  struct Case {
    std::string name;
    Pieces pieces;
  };
  const std::vector<Case> cases = {
      {"emphasis after a word", {{str("foo")}, {emph({str("bar")})}, {str("baz")}}},
      {"emphasis before a word", {{emph({str("bar")})}, {str("baz")}}},
      {"nested emphasis across pieces",
       {{strong({emph({str("a")})})}, {emph({str("b")}), str("c")}, {space(), strong({str("d")})}}},
      {"a word in two pieces", {{str("ab")}, {str("cd"), space(), str("e")}}},
      {"emphasis in two pieces", {{emph({str("a")})}, {emph({str("b")})}}},
      {"spaces before a hard break", {{str("a"), space(), space()}, {line_break(), str("b")}}},
      {"hard breaks across pieces", {{str("a"), line_break()}, {line_break(), space(), str("b")}}},
      {"a mark before a link", {{str("Hi!")}, {hyperlink({str("there")}, "/u")}}},
      {"an escaped mark before a note", {{str("Hi\\!")}, {note({para("n")}), str("x")}}},
      {"a line end at a piece's end",
       {{str(line_of_79)}, {space(), str("y")}, {space(), str("z")}}},
      {"a line end after a piece's start", {{str(line_of_79.substr(3))}, {space(), str("yyy")}}},
      {"a number at a line's start",
       {words(stretch_of_words + " xxxxxxxxxxxxxxxxxx"), {space(), str("12")}, {str(". x")}}},
      {"a plus at a line's start",
       {words(stretch_of_words + " xxxxxxxxxxxxxxxxxx"), {space(), str("+")}, {str("x")}}},
      {"a line of equal signs", {{str("="), line_break()}, {str("==")}, {line_break(), str("x")}}},
      {"a definition's start", {{str("[a")}, {str("]: b"), space(), str("c")}}},
      {"an open code span opener",
       {{Inline{velmora::RawInline{"html", "`"}}, space()},
        words(stretch_of_words),
        {space(), Inline{velmora::RawInline{"html", "`"}}},
        words(" " + stretch_of_words)}},
      {"an open formula",
       {{str("a"), space(), Inline{velmora::RawInline{"tex", "$"}}},
        words(" " + stretch_of_words + " " + stretch_of_words),
        {space(), Inline{velmora::RawInline{"tex", "$"}}, space(), str("b")}}},
      {"blanks at the ends", {{space(), str("\u00A0")}, {str("a")}, {str("\u00A0"), space()}}},
      {"a byte-order mark first",
       {{str("\xEF\xBB\xBF"
             "a")},
        {space(), str("b")}}},
      {"one formula alone", {{math("x")}, {line_break()}}},
      {"formulas and then text", {{display_math("x")}, {math("y")}, {space(), str("z")}}},
      {"nothing written", {{space()}, {soft_break()}}},
      {"no pieces", {}},
  };
  const std::vector<FormatOptions> all = every_flag_combination();
  for (const Case& c : cases) {
    expect_same_in_pieces({Part{c.pieces}}, c.name, all);
    expect_same_in_pieces({bullets({{para("a")}}), Part{c.pieces}, bullets({{para("b")}})},
                          c.name + " between lists", all);
  }
}

// Text wrapped a part at a time is the text wrapped whole, wherever the
// parts end: in words, between spaces, inside stretches that must not break
// and right after their openers.
TEST(ParagraphPieces, WrappingInPartsIsWrappingWhole) {
  const std::vector<std::string> tokens = {
      "word", "xx",  " ",  " ",     " ",
      "$",    "$$",  "`",  "``",    "\\",
      "](<",  ">",   "\n", "  \n",  "é",
      "漢字", "```", "<",  "[^1]:", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaa"};
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> token(0, tokens.size() - 1);
    std::string text;
    const int count = 20 + static_cast<int>(seed % 300);
    for (int i = 0; i < count; ++i) text += tokens[token(random)];
    const std::int32_t width = seed % 3 == 0 ? 40 : 80;
    WrapStream stream(width);
    std::string wrapped;
    std::uniform_int_distribution<std::size_t> part(0, 1 + seed % 40);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.size(), at + part(random));
      wrapped += stream.add(std::string_view(text).substr(at, end - at), false);
      at = end;
    }
    wrapped += stream.add({}, true);
    ASSERT_EQ(wrapped, wrap(text, width)) << "seed " << seed << ", text:\n" << text;
  }
}

// The paragraphs of Markdown text as the parser gives them in pieces as
// short as the text allows, with the text ending pieces beside every token.
std::vector<Part> parsed_in_pieces(const std::string& markdown) {
  std::vector<Part> parts;
  Pieces pieces;
  const parser::ParagraphPieces sink{
      .open = [&pieces] { pieces.clear(); },
      .add = [&pieces](Inlines inlines) { pieces.push_back(std::move(inlines)); },
      .close = [&parts, &pieces] { parts.emplace_back(std::move(pieces)); },
  };
  parser::parse_each_with_pieces(markdown, {},
                                 [&parts](Block block) { parts.emplace_back(std::move(block)); },
                                 {.paragraphs = &sink}, {.long_paragraph = 0, .piece = 1});
  return parts;
}

const std::vector<std::string> TOKENS = {
    "word",  "b2",   " ",      " ",  " ",    "*",     "**",
    "_",     "__",   "~~",     "[",  "]",    "](/u)", "`",
    "``",    "$",    "$x$",    "\\", "!",    "<",     ">",
    "&amp;", "1.",   "+",      "-",  "=",    "[^n]",  "^[inline note]",
    "\n",    "  \n", "\u00A0", "é",  "漢字", "|",
};

TEST(ParagraphPieces, ParsedParagraphsAreWrittenAsWhole) {
  const std::vector<FormatOptions> all = every_flag_combination();
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> token(0, TOKENS.size() - 1);
    std::string markdown = "a";
    for (int i = 0; i < 120; ++i) {
      markdown += TOKENS[token(random)];
      markdown += "word ";
    }
    markdown += "end\n\n[^n]: the note\n";
    const std::vector<Part> parts = parsed_in_pieces(markdown);
    expect_same_in_pieces(parts, "markdown: " + markdown, all);
  }
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ParagraphPieces, RealParagraphsRepeatedAreWrittenAsWhole) {
  const auto corpus = mirvel::test::shared_corpus("markdown");
  if (!corpus) GTEST_SKIP() << "the shared Markdown corpus is absent";
  std::mt19937 random(7);
  std::size_t paragraphs = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(*corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    const velmora::Pandoc document = pipeline::parse_markdown(read_text(entry.path()), {});
    for (const Block& block : document.blocks) {
      const auto* paragraph = std::get_if<velmora::Para>(&block);
      if (paragraph == nullptr || paragraph->content.empty()) continue;
      // Repeated to some hundreds of inlines, a space between the copies.
      Inlines repeated = paragraph->content;
      while (repeated.size() < 300) {
        repeated.push_back(space());
        repeated.insert(repeated.end(), paragraph->content.begin(), paragraph->content.end());
      }
      expect_same_in_pieces({Part{cut(repeated, random, 3)}},
                            entry.path().string() + ", paragraph " + std::to_string(paragraphs),
                            wrap_options());
      ++paragraphs;
    }
  }
  EXPECT_GT(paragraphs, 100u);
}

// "reformat" gives a long paragraph to the formatter in pieces, which write
// what the paragraph parsed whole gives.
TEST(ParagraphPieces, ReformatOfALongParagraphIsTheWholeParagraphFormatted) {
  std::string markdown;
  while (markdown.size() < (std::size_t{1} << 21)) {
    markdown += "Words run on *with emphasis* and **strong** text, $x^2 + y_1$ here, `code` ";
    markdown += "and a note^[note *text*] ";
  }
  markdown += "\n\nA paragraph after it.\n";
  for (const FormatOptions& options : wrap_options()) {
    const std::string whole =
        pipeline::format_document(pipeline::parse_markdown(markdown, {}), options);
    std::size_t pieces = 0;
    std::string reformatted;
    pipeline::reformat(markdown, {}, options, [&](std::string_view piece) {
      ++pieces;
      reformatted += piece;
    });
    EXPECT_EQ(reformatted, whole) << "flags " << flags_of(options);
    // Handed on as it is written, not as one text at the end.
    EXPECT_GT(pieces, 1u);
  }
}

}  // namespace
}  // namespace mirvel::formatter
