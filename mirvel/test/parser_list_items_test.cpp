// A top-level list is given as it opens and then an item at a time, each as
// it closes: the items one after another are the list a parse of the whole
// text gives, wherever the chunks of lines end, and the parse holds about
// one item's tree at a time.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast_show.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/parser/gfm.hpp"

namespace {

using mirvel::test::show;
using velmora::Block;
using velmora::Blocks;

std::string whole_parse(const std::string& markdown) {
  Blocks blocks;
  mirvel::parser::parse_each_whole(markdown, {.preserve_html = true},
                                   [&blocks](Block block) { blocks.push_back(std::move(block)); });
  return show(blocks);
}

std::vector<Blocks>& items_of(Block& list) {
  if (auto* ordered = std::get_if<velmora::OrderedList>(&list)) return ordered->items;
  return std::get<velmora::BulletList>(list).items;
}

// The lists given an item at a time, each gathered into the list it opened
// with, among the blocks given whole; the items counted. Every list opens
// without items, gets one or more and closes before the next block comes.
std::string parse_in_items(const std::string& markdown, mirvel::parser::PieceSizes sizes,
                           std::size_t& items) {
  Blocks blocks;
  std::optional<Block> list;
  const mirvel::parser::ListPieces sink{
      .open =
          [&list](Block head) {
            EXPECT_FALSE(list);
            EXPECT_TRUE(items_of(head).empty());
            list = std::move(head);
          },
      .add =
          [&list, &items](Blocks item) {
            ASSERT_TRUE(list);
            ++items;
            items_of(*list).push_back(std::move(item));
          },
      .close =
          [&blocks, &list] {
            ASSERT_TRUE(list);
            EXPECT_FALSE(items_of(*list).empty());
            blocks.push_back(std::move(*list));
            list.reset();
          },
  };
  mirvel::parser::parse_each_with_pieces(
      markdown, {.preserve_html = true},
      [&blocks, &list](Block block) {
        EXPECT_FALSE(list) << "a block inside an open list";
        blocks.push_back(std::move(block));
      },
      {.lists = &sink}, sizes);
  EXPECT_FALSE(list) << "a list left open";
  return show(blocks);
}

// Lists whose items depend on later lines (lazy lines, blank lines, nested
// blocks, the marker that ends them) or on text anywhere in the document
// (link references, notes), each placed across the ends of chunks.
TEST(ParserListItems, OneAfterAnotherAreTheListOfAWholeParseWhereverTheChunksEnd) {
  const std::pair<const char*, std::string> cases[] = {
      {"one item", "- a\n"},
      {"no line end at the end", "- a\n- b"},
      {"items of several lines", "- a\nlazy\n- b\n  more\n\n  para\n- c\n"},
      {"blank lines between items", "- a\n\n- b\n\n\n- c\n\nafter\n"},
      {"a marker of another kind ends the list", "- a\n+ b\n* c\n1. d\n2) e\n3) f\n"},
      {"a paragraph ends the list", "1. a\n2. b\n\npara\n\n7. c\n8. d\n"},
      {"empty items", "-\n- \n-\n  b\n-\n"},
      {"nested lists", "- a\n  - b\n    1. c\n  - d\n- e\n\n  - f\n"},
      {"blocks in items",
       "- # heading\n- > quote\n  > more\n- ```\n  code\n\n  ```\n- | t |\n  |---|\n  | u |\n"
       "-     indented\n- <div>\n  x\n  </div>\n"},
      {"task items", "- [ ] a\n- [x] b [x](u)\n- [X] c\n  - [ ] d\n- e\n"},
      {"references defined in and after items", "- [a]: /u\n- [a] [b]\n\n[b]: /v\n"},
      {"notes referenced from items", "- a[^n]\n- b[^m] ^[inline]\n\n[^n]: one\n\n[^m]: two[^n]\n"},
      {"a note defined in an item", "a[^l]\n\n- item\n\n  [^l]: in the list\n- next\n"},
      {"lists one after another", "- a\n- b\n\n\n- c\n\n1. d\n\n\n1. e\n"},
      {"tex delimiters and math", "- \\(a\\) $b$\n- \\[\n  c\n  \\]\n"},
      {"line ends CRLF and CR", "- a\r\n- [x] b\r\n\r\n- c\r\rtext\r- d\r"},
  };
  for (const auto& [name, markdown] : cases) {
    const std::string whole = whole_parse(markdown);
    for (const std::size_t read_whole : {std::size_t{0}, mirvel::parser::PieceSizes{}.read_whole}) {
      for (std::size_t chunk = 1; chunk <= markdown.size() + 1; ++chunk) {
        std::size_t items = 0;
        const std::string given =
            parse_in_items(markdown, {.chunk = chunk, .read_whole = read_whole}, items);
        ASSERT_EQ(given, whole) << name << ", chunks of " << chunk << " bytes, read whole up to "
                                << read_whole << ":\n"
                                << markdown;
      }
    }
  }
}

// A note copied into many items spends the budget of copies, which counts
// the whole document's nodes: the items given and released are counted in,
// so that the budget runs out where it does in a whole parse.
TEST(ParserListItems, CountTowardsTheBudgetOfNoteCopiesAsInAWholeParse) {
  std::string doubling;
  for (int i = 0; i < 40; ++i) doubling += "- item " + std::to_string(i) + "[^d0]\n";
  doubling += "\n";
  for (int i = 0; i < 12; ++i) {
    doubling += "[^d" + std::to_string(i) + "]: [^d" + std::to_string(i + 1) + "] [^d" +
                std::to_string(i + 1) + "]\n\n";
  }
  doubling += "[^d12]: *x*\n";
  const std::string whole = whole_parse(doubling);
  ASSERT_NE(whole.find("Note[]"), std::string::npos) << "the budget is to be spent";
  for (const std::size_t read_whole : {std::size_t{0}, mirvel::parser::PieceSizes{}.read_whole}) {
    for (const std::size_t chunk : {1, 50, 4096}) {
      std::size_t items = 0;
      EXPECT_EQ(parse_in_items(doubling, {.chunk = chunk, .read_whole = read_whole}, items),
                whole)
          << "chunks of " << chunk << ", read whole up to " << read_whole;
      EXPECT_EQ(items, 40u);
    }
  }
}

std::string long_list(int items, const std::string& end) {
  std::string text;
  for (int i = 0; i < items; ++i) {
    text += "- An item " + std::to_string(i) + " with *emphasis* and $x^2$ in it.\n";
  }
  return text + end;
}

// The peak of parse-tree bytes held while the text's lists are given an
// item at a time and dropped.
std::size_t parse_peak(const std::string& markdown) {
  const mirvel::parser::ListPieces dropped{
      .open = [](Block) {}, .add = [](Blocks) {}, .close = [] {}};
  mirvel::parser::gfm::reset_held_peak();
  mirvel::parser::parse_each_with_pieces(markdown, {}, [](Block) {}, {.lists = &dropped});
  return mirvel::parser::gfm::held_bytes_peak();
}

// The tree of a list's items held whole took some 20 bytes per byte; item
// by item it is the same at twice the length, and a small part of the
// text's bytes (the items of a chunk of lines exist at once), whether the
// text is read once before for its definitions or not.
TEST(ParserListItems, AParseHoldsTheItemsStillOpenOnly) {
  for (const char* end : {"", "\n[r]: /u\n", "\n[^n]: The note.\n"}) {
    const std::string small = long_list(40000, end);
    const std::string large = long_list(80000, end);
    const std::size_t small_peak = parse_peak(small);
    const std::size_t large_peak = parse_peak(large);
    EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak << "; end " << end;
    EXPECT_LT(large_peak, large.size() / 4) << end;
  }
}

}  // namespace
