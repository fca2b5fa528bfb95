// A long paragraph is parsed a piece of its text at a time: the paragraph
// the pieces give, joined, is the one a parse of the whole text gives, for
// every syntax that could reach from one piece into the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ast_show.hpp"
#include "mirvel/parser.hpp"

namespace {

using mirvel::test::show;
using velmora::Block;
using velmora::Blocks;
using velmora::Inlines;

// Every paragraph in pieces, each piece as short as the text allows.
constexpr mirvel::parser::PieceSizes TINY_PIECES{.long_paragraph = 0, .piece = 1};

std::string whole_parse(const std::string& markdown) {
  Blocks blocks;
  mirvel::parser::parse_each_whole(markdown, {.preserve_html = true},
                                   [&blocks](Block block) { blocks.push_back(std::move(block)); });
  return show(blocks);
}

// The paragraphs given in pieces, their pieces one after another; the pieces
// counted.
std::string parse_in_pieces(const std::string& markdown, mirvel::parser::PieceSizes sizes,
                            int& pieces) {
  Blocks blocks;
  velmora::Para paragraph;
  const mirvel::parser::ParagraphPieces sink{
      .open = [&paragraph] { paragraph = {}; },
      .add =
          [&paragraph, &pieces](Inlines inlines) {
            ++pieces;
            std::move(inlines.begin(), inlines.end(), std::back_inserter(paragraph.content));
          },
      .close = [&blocks, &paragraph] { blocks.emplace_back(std::move(paragraph)); },
  };
  mirvel::parser::parse_each_with_pieces(
      markdown, {.preserve_html = true},
      [&blocks](Block block) { blocks.push_back(std::move(block)); }, {.paragraphs = &sink}, sizes);
  return show(blocks);
}

std::string parse_joined(const std::string& markdown, mirvel::parser::PieceSizes sizes) {
  Blocks blocks;
  mirvel::parser::parse_each_with_pieces(
      markdown, {.preserve_html = true},
      [&blocks](Block block) { blocks.push_back(std::move(block)); }, {}, sizes);
  return show(blocks);
}

// Pieces of syntax that may open, close or stand as text, and the words and
// blanks between which a piece can end.
const std::vector<std::string> TOKENS = {
    "word",
    "b2",
    " ",
    " ",
    "*",
    "**",
    "***",
    "_",
    "__",
    "x_y",
    "~",
    "~~",
    "[",
    "]",
    "](/u)",
    "][r]",
    "[r]",
    "[^1]",
    "[^2]",
    "^[",
    "!",
    "`",
    "``",
    "$",
    "$$",
    "<",
    ">",
    "<b>",
    "</b>",
    "<http://x.y>",
    "<!--",
    "-->",
    "\\",
    "\\*",
    "&amp;",
    "&#42;",
    "(",
    ")",
    "\n",
    "  \n",
    "\\\n",
    "\u05e9\u05dc\u05d5\u05dd",
    "\u00e9t\u00e9",
    ".",
    "'",
    "\"",
    "|",
    "&",
    "#",
};

// The text of a paragraph among definitions its references and links use.
std::string document_around(const std::string& paragraph) {
  return paragraph + "\n\n[r]: /ref\n\n[^1]: a *note*\n";
}

void expect_same(const std::string& markdown, int& pieces) {
  const std::string whole = whole_parse(markdown);
  ASSERT_EQ(parse_joined(markdown, TINY_PIECES), whole) << markdown;
  ASSERT_EQ(parse_in_pieces(markdown, TINY_PIECES, pieces), whole) << markdown;
}

// Each ordered pair of tokens with words and blanks around and between
// them, where pieces can end.
TEST(ParserPieces, JoinToTheWholeParseForEveryPairOfTokens) {
  int pieces = 0;
  int paragraphs = 0;
  for (const std::string& first : TOKENS) {
    for (const std::string& second : TOKENS) {
      expect_same(document_around("aa bb" + first + "cc dd " + second + " ee" + first + " ff gg"),
                  pieces);
      ++paragraphs;
    }
  }
  // The words around the tokens let many paragraphs end pieces.
  EXPECT_GT(pieces, paragraphs + paragraphs / 2);
}

// Random strings of tokens, seeded.
TEST(ParserPieces, JoinToTheWholeParseForSampledParagraphs) {
  std::mt19937 random(58);
  std::uniform_int_distribution<std::size_t> token(0, TOKENS.size() - 1);
  std::uniform_int_distribution<int> length(1, 80);
  int pieces = 0;
  for (int sample = 0; sample < 3000; ++sample) {
    std::string paragraph = "start ";
    for (int i = length(random); i > 0; --i) {
      paragraph += TOKENS[token(random)];
      if (random() % 2 == 0) paragraph += " w" + std::to_string(i) + " v";
    }
    expect_same(document_around(paragraph), pieces);
  }
  EXPECT_GT(pieces, 3000);
}

// A paragraph far longer than a piece, whose emphasis opened early closes
// only at its end: its pieces grow until they close it.
TEST(ParserPieces, GrowAPieceUntilItClosesWhatItOpens) {
  std::string paragraph = "*open";
  for (int i = 0; i < 2000; ++i) paragraph += " word and $x$ more";
  paragraph += " closed* then plain words";
  for (int i = 0; i < 2000; ++i) paragraph += " plain **strong** word";
  const std::string markdown = paragraph + "\n";
  const mirvel::parser::PieceSizes sizes{.long_paragraph = 1000, .piece = 500};
  int pieces = 0;
  EXPECT_EQ(parse_in_pieces(markdown, sizes, pieces), whole_parse(markdown));
  // The emphasis in one piece of 64,000 bytes (500 doubled until it holds
  // the closer); the 16,000 bytes after it in pieces of about 500.
  EXPECT_GT(pieces, 25);
}

// Mend: an inline note held its piece open to the paragraph's end, so that
// a long paragraph of notes was parsed whole, its inline nodes all held at
// once. The "]" that closes a note in the piece closes it there.
// A piece may end after a note too: a line of notes right after words has
// its blanks between words inside the notes only.
TEST(ParserPieces, ANoteClosedInAPieceLeavesItClosed) {
  for (const std::string unit : {" word ^[a *note* here] more", " Words^[a note]"}) {
    std::string paragraph = "start";
    for (int i = 0; i < 2000; ++i) paragraph += unit;
    const std::string markdown = paragraph + "\n";
    const mirvel::parser::PieceSizes sizes{.long_paragraph = 1000, .piece = 500};
    int pieces = 0;
    EXPECT_EQ(parse_in_pieces(markdown, sizes, pieces), whole_parse(markdown)) << unit;
    // Some 30,000 bytes and more in pieces of 500 to 1,000.
    EXPECT_GT(pieces, 20) << unit;
  }
}

}  // namespace
