// A long paragraph is parsed a piece of its text at a time: the paragraph
// the pieces give, joined, is the one a parse of the whole text gives, for
// every syntax that could reach from one piece into the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ast_show.hpp"
#include "mirvel/parser.hpp"
#include "velmora/visitor.hpp"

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
    "[p. 3]",
    "\\alpha{}",
    "<span title=\"a b\">",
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

// The blocks of a parse whose long notes are handed on ahead of the
// paragraph, or piece of one, that refers to them, each put back in place of
// the first note of that paragraph or piece, which must be empty; how many
// were handed on is counted. With `in_pieces` the paragraphs come in pieces.
std::string parse_with_notes_ahead(const std::string& markdown, bool in_pieces, int& handed) {
  Blocks blocks;
  std::optional<Blocks> ahead;
  // The first note of the inlines takes the note handed on before them.
  const auto put_back = [&ahead](Inlines& inlines) {
    if (!ahead) return;
    struct FirstNote : velmora::visitor::MutVisitor {
      velmora::Note* note = nullptr;
      void visit_inline(velmora::Inline& inline_) override {
        if (note != nullptr) return;
        if (auto* found = std::get_if<velmora::Note>(&inline_)) {
          note = found;
          return;
        }
        walk_inline(inline_);
      }
    } first;
    for (velmora::Inline& inline_ : inlines) first.visit_inline(inline_);
    ASSERT_NE(first.note, nullptr);
    ASSERT_TRUE(first.note->content.empty());
    first.note->content = std::move(*std::exchange(ahead, std::nullopt));
  };
  const mirvel::parser::NotePieces notes{
      .open = [&ahead] { ahead.emplace(); },
      .add = [&ahead](
                 Blocks note) { std::move(note.begin(), note.end(), std::back_inserter(*ahead)); },
      .close = [&handed] { ++handed; },
  };
  velmora::Para paragraph;
  const mirvel::parser::ParagraphPieces pieces{
      .open = [&paragraph] { paragraph = {}; },
      .add =
          [&](Inlines inlines) {
            put_back(inlines);
            std::move(inlines.begin(), inlines.end(), std::back_inserter(paragraph.content));
          },
      .close = [&blocks, &paragraph] { blocks.emplace_back(std::move(paragraph)); },
  };
  mirvel::parser::parse_each_with_pieces(
      markdown, {.preserve_html = true},
      [&](Block block) {
        if (auto* para = std::get_if<velmora::Para>(&block)) put_back(para->content);
        blocks.push_back(std::move(block));
      },
      {.paragraphs = in_pieces ? &pieces : nullptr, .notes = &notes},
      {.long_paragraph = 0, .piece = 1});
  EXPECT_FALSE(ahead) << "a note handed on and never taken";
  return show(blocks);
}

// A long note goes ahead of its paragraph only as its first note, from a
// top-level paragraph, when its definition names no note and holds no
// inline note, picture or citation: put back, the blocks are those of the
// whole parse, in every case, paragraphs in pieces or whole.
TEST(ParserPieces, LongNotesGoAheadOfTheirParagraphsWhereNothingComesBefore) {
  const std::string note = "[^n]: A note of *two* blocks.\n\n    - an item\n    - [ ] a task\n";
  struct Case {
    const char* name;
    std::string markdown;
    // Whether a note goes ahead, the paragraphs whole and in pieces (a
    // piece after one with a note may send its own).
    bool handed;
    bool handed_in_pieces;
  };
  const std::vector<Case> cases = {
      {"a note of a paragraph", "Text[^n] and [a link](http://x.y).\n\n" + note, true, true},
      {"two notes of a paragraph", "A[^m] B[^n].\n\n[^m]: M.\n\n" + note, true, true},
      {"one note twice", "A[^n] B[^n].\n\nC[^n].\n\n" + note, true, true},
      {"after an inline note", "An ^[inline *note*] B[^n].\n\n" + note, false, true},
      {"in a list item", "- item[^n]\n\n" + note, false, false},
      {"in a heading", "# Heading[^n]\n\n" + note, false, false},
      {"in a quote", "> quote[^n]\n\n" + note, false, false},
      {"in a table", "| a[^n] |\n|---|\n\n" + note, false, false},
      {"naming a note", "A[^n].\n\n" + note + "\n    more[^m]\n\n[^m]: M.\n", false, false},
      {"holding an inline note", "A[^n].\n\n" + note + "\n    more ^[inner]\n", false, false},
      {"holding a picture", "A[^n].\n\n" + note + "\n    ![a picture](p.png)\n", false, false},
      {"holding a citation", "A[^n].\n\n" + note + "\n    see @doe\n", false, false},
      {"undefined", "A[^x].\n", false, false},
  };
  for (const Case& c : cases) {
    const std::string whole = whole_parse(c.markdown);
    for (const bool in_pieces : {false, true}) {
      int handed = 0;
      EXPECT_EQ(parse_with_notes_ahead(c.markdown, in_pieces, handed), whole)
          << c.name << (in_pieces ? ", in pieces" : "");
      EXPECT_EQ(handed > 0, in_pieces ? c.handed_in_pieces : c.handed)
          << c.name << (in_pieces ? ", in pieces" : "");
    }
  }
}

}  // namespace
