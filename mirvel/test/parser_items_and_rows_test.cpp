// A top-level list, table or quote is given as it opens and then an item, a
// row or a block at a time, each as it closes, and a list's last item still
// open a block at a time: the children one after another are the block a
// parse of the whole text gives, wherever the chunks of lines end, and the
// parse holds about one child's tree at a time.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ast_show.hpp"
#include "line_texts.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/parser/gfm.hpp"

namespace parser_items_and_rows {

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

// How many items, lists of quotes and lists of items a parse gave open, a
// child at a time, and items of those lists given open.
struct GivenOpen {
  std::size_t items = 0;
  std::size_t lists = 0;
  std::size_t item_lists = 0;
  std::size_t inner_items = 0;
  std::size_t item_quotes = 0;
  std::size_t quotes_in_quotes = 0;
};

// A list given open below a top-level block, and its item given open.
struct OpenInner {
  Block list;
  std::optional<Blocks> item;
};

// The lists, tables and quotes given a child at a time, and items and the
// lists of quotes and items and the quotes of items given open a child at a
// time, each gathered into the block it opened with, among the blocks given
// whole; the children counted, and those given open. Every such block opens
// without children, gets one or more (a quote or an item given open may get
// none) and closes before the next block comes; a list or quote below the
// top level opens among the blocks of the innermost item open, and its
// events are those of the innermost list, item or quote open.
std::string parse_in_children(const std::string& markdown, mirvel::parser::PieceSizes sizes,
                              std::size_t& children, GivenOpen* given_open = nullptr) {
  Blocks blocks;
  std::optional<Block> open;
  std::optional<Blocks> open_item;
  std::vector<OpenInner> inner;      // the lists open below the open quote or item, outermost first
  std::optional<Blocks> item_quote;  // the quote open in the innermost item open
  std::optional<Blocks> inner_quote;  // the quote open in the top-level quote open
  // A quote given a block at a time into `quote` and gathered, as it closes,
  // into the blocks `into` gives (none: no block it may stand in is open),
  // counted in `count`.
  const auto gathered_quote = [&children, given_open](std::optional<Blocks>& quote,
                                                      std::function<Blocks*()> into,
                                                      std::size_t GivenOpen::*count) {
    return mirvel::parser::InnerQuotePieces{
        .open =
            [&quote, into] {
              ASSERT_NE(into(), nullptr) << "a quote outside the blocks it may stand in";
              EXPECT_FALSE(quote);
              quote.emplace();
            },
        .add =
            [&quote, &children](Blocks given) {
              ASSERT_TRUE(quote);
              ++children;
              for (Block& block : given) quote->push_back(std::move(block));
            },
        .close =
            [&quote, into, given_open, count] {
              Blocks* blocks = into();
              ASSERT_TRUE(quote && blocks != nullptr);
              blocks->push_back(velmora::BlockQuote{std::move(*quote)});
              quote.reset();
              if (given_open != nullptr) ++(given_open->*count);
            }};
  };
  const mirvel::parser::InnerQuotePieces item_quotes = gathered_quote(
      item_quote,
      [&open_item, &inner]() -> Blocks* {
        std::optional<Blocks>& item =
            !inner.empty() && inner.back().item ? inner.back().item : open_item;
        return item ? &*item : nullptr;
      },
      &GivenOpen::item_quotes);
  // The pieces of the lists of a quote or an item, which `close_in` gathers
  // into that block when the outermost closes, counted in `count`.
  const auto nested_list = [&inner, &children, given_open, &item_quote, &item_quotes](
                               const std::function<void(Block)>& close_in,
                               std::size_t GivenOpen::*count) {
    return mirvel::parser::NestedListPieces{
        .open =
            [&inner](Block head) {
              EXPECT_TRUE(items_of(head).empty());
              if (!inner.empty()) {
                ASSERT_TRUE(inner.back().item) << "a list outside any item";
              }
              inner.push_back({std::move(head), std::nullopt});
            },
        .add =
            [&inner, &children](Blocks item) {
              ASSERT_TRUE(!inner.empty() && !inner.back().item);
              ++children;
              items_of(inner.back().list).push_back(std::move(item));
            },
        .close =
            [&inner, given_open, close_in, count] {
              ASSERT_TRUE(!inner.empty() && !inner.back().item);
              Block list = std::move(inner.back().list);
              inner.pop_back();
              if (!inner.empty()) return inner.back().item->push_back(std::move(list));
              if (given_open != nullptr) ++(given_open->*count);
              close_in(std::move(list));
            },
        .open_item =
            [&inner] {
              ASSERT_TRUE(!inner.empty() && !inner.back().item);
              inner.back().item.emplace();
            },
        .add_to_item =
            [&inner, &item_quote](Blocks given) {
              ASSERT_TRUE(!inner.empty() && inner.back().item && !item_quote);
              for (Block& block : given) inner.back().item->push_back(std::move(block));
            },
        .close_item =
            [&inner, &children, given_open] {
              ASSERT_TRUE(!inner.empty() && inner.back().item);
              ++children;
              if (given_open != nullptr) ++given_open->inner_items;
              items_of(inner.back().list).push_back(std::move(*inner.back().item));
              inner.back().item.reset();
            },
        .item_quote = item_quotes};
  };
  mirvel::parser::ListPieces lists{
      .open =
          [&open](Block head) {
            EXPECT_FALSE(open);
            EXPECT_TRUE(items_of(head).empty());
            open = std::move(head);
          },
      .add =
          [&open, &open_item, &children](Blocks item) {
            ASSERT_TRUE(open);
            EXPECT_FALSE(open_item);
            ++children;
            items_of(*open).push_back(std::move(item));
          },
      .close =
          [&blocks, &open, &open_item] {
            ASSERT_TRUE(open);
            EXPECT_FALSE(open_item);
            EXPECT_FALSE(items_of(*open).empty());
            blocks.push_back(std::move(*open));
            open.reset();
          },
      .below = nested_list(
          [&open_item](Block list) {
            ASSERT_TRUE(open_item);
            open_item->push_back(std::move(list));
          },
          &GivenOpen::item_lists),
  };
  // The top-level list's own item, which its item events are for while no
  // list is open below it.
  const std::function<void()> open_top_item = [&open, &open_item] {
    ASSERT_TRUE(open);
    EXPECT_FALSE(open_item);
    open_item.emplace();
  };
  const std::function<void(Blocks)> add_to_top_item = [&open_item, &inner,
                                                       &item_quote](Blocks given) {
    ASSERT_TRUE(open_item && inner.empty() && !item_quote);
    for (Block& block : given) open_item->push_back(std::move(block));
  };
  const std::function<void()> close_top_item = [&open, &open_item, &inner, &children, given_open] {
    ASSERT_TRUE(open && open_item && inner.empty());
    ++children;
    if (given_open != nullptr) ++given_open->items;
    items_of(*open).push_back(std::move(*open_item));
    open_item.reset();
  };
  lists.below.open_item = [&inner, top = open_top_item, below = lists.below.open_item] {
    inner.empty() ? top() : below();
  };
  lists.below.add_to_item = [&inner, top = add_to_top_item,
                             below = lists.below.add_to_item](Blocks given) {
    inner.empty() ? top(std::move(given)) : below(std::move(given));
  };
  lists.below.close_item = [&inner, top = close_top_item, below = lists.below.close_item] {
    inner.empty() ? top() : below();
  };
  bool has_header = false;
  const mirvel::parser::TablePieces tables{
      .open =
          [&open, &has_header](const velmora::Table& head) {
            EXPECT_FALSE(open);
            EXPECT_TRUE(head.header->empty() && head.rows->empty());
            open = head;
            has_header = false;
          },
      .add =
          [&open, &children, &has_header](velmora::Row row) {
            ASSERT_TRUE(open);
            ++children;
            auto& table = std::get<velmora::Table>(*open);
            if (has_header) {
              table.rows->push_back(std::move(row));
            } else {
              table.header = std::move(row);
              has_header = true;
            }
          },
      .close =
          [&blocks, &open, &has_header] {
            ASSERT_TRUE(open);
            EXPECT_TRUE(has_header);
            blocks.push_back(std::move(*open));
            open.reset();
          },
  };
  const mirvel::parser::QuotePieces quotes{
      .open =
          [&open] {
            EXPECT_FALSE(open);
            open = velmora::BlockQuote{};
          },
      .add =
          [&open, &children](Blocks given) {
            ASSERT_TRUE(open);
            ++children;
            Blocks& content = std::get<velmora::BlockQuote>(*open).content;
            for (Block& block : given) content.push_back(std::move(block));
          },
      .close =
          [&blocks, &open] {
            ASSERT_TRUE(open);
            blocks.push_back(std::move(*open));
            open.reset();
          },
      .list = nested_list(
          [&open](Block list) {
            ASSERT_TRUE(open);
            std::get<velmora::BlockQuote>(*open).content.push_back(std::move(list));
          },
          &GivenOpen::lists),
      .quote = gathered_quote(
          inner_quote,
          [&open]() -> Blocks* {
            auto* quote = open ? std::get_if<velmora::BlockQuote>(&*open) : nullptr;
            return quote != nullptr ? &quote->content : nullptr;
          },
          &GivenOpen::quotes_in_quotes),
  };
  mirvel::parser::parse_each_with_pieces(
      markdown, {.preserve_html = true},
      [&blocks, &open](Block block) {
        EXPECT_FALSE(open) << "a block inside an open list, table or quote";
        blocks.push_back(std::move(block));
      },
      {.lists = &lists, .tables = &tables, .quotes = &quotes}, sizes);
  EXPECT_FALSE(open) << "a list, table or quote left open";
  return show(blocks);
}

// Lists whose items depend on later lines (lazy lines, blank lines, nested
// blocks, the marker that ends them) or on text anywhere in the document
// (link references, notes), tables, which a paragraph turns into and a
// line that is no row ends, and quotes, whose blocks lazy lines and
// underlines change, each placed across the ends of chunks.
TEST(ParserItemsAndRows, OneAfterAnotherAreTheBlockOfAWholeParseWhereverTheChunksEnd) {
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
      {"a table", "| a | b |\n|:-|--:|\n| 1 | *2* |\n| $x$ | [r] |\n\n[r]: /u\n"},
      {"a table of its header only", "| a |\n|---|\n"},
      {"a table under paragraph lines", "para\nmore\n| a | b |\n|---|---|\n| c | d |\n"},
      {"rows ended by a line that is no row", "| a |\n|---|\n| b |\nc\n\n|x|y|\n|-|-|\nz|w\n"},
      {"rows of other lengths", "| a | b | c |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 |\n"},
      {"escaped pipes, code and notes in cells",
       "| `a\\|b` | c[^n] |\n|---|---|\n| \\| | ^[in] |\n\n[^n]: note\n"},
      {"tables and lists one after another", "| a |\n|---|\n| b |\n- c\n- d\n\n| e |\n|---|\n"},
      {"a quote of paragraphs", "> a\n>\n> b\n> more\n"},
      {"lazy lines and the blank line that ends a quote", "> a\nlazy\n\n> b\n>\nnot lazy\n"},
      {"underlines that make headings", "> a\n> ===\n> b\n> ---\n> c\n---\n"},
      {"quotes and lists in a quote", "> > a\n> > b\n> - c\n>   - d\n> 1. e\n>\n> f\n"},
      {"blocks in a quote",
       "> # h\n> ```\n> code\n>\n> ```\n> | t |\n> |---|\n> | u |\n> ***\n> <div>\n> x\n"},
      {"empty quotes", ">\n\n>\n>\n\n> \n"},
      {"references defined in a quote", "> [r]: /u\n> [r] [s]\n\n[r] [s]\n\n> [s]: /v\n"},
      {"notes referenced from a quote", "> a[^n]\n> ^[inline]\n\n[^n]: one\n"},
      {"a note defined in a quote", "a[^q]\n\n> [^q]: in the quote\n> more\n\nb[^q]\n"},
      {"quotes, lists and tables one after another",
       "> a\n- b\n\n> c\n\n| t |\n|---|\n> d\n```\ne\n```\n"},
      {"an item of many blocks", "- a\n\n  b\n  lazy\n\n  # c\n\n      code\n\n  > d\n\n  e\n"},
      {"task items of many blocks", "- [ ] a\n\n  b\n- [x]\n\n  c\n\n  d\n-   [x] e\n  f\n\n  g\n"},
      {"an item opening with a list", "1. - a\n   - b\n\n   c\n\n   d\n"},
      {"an item of blocks that write nothing", "- <!-- x -->\n\n  <!-- y -->\n\n  z\n"},
      {"items of nested lists and tables",
       "- a\n\n  - b\n\n    c\n  - d\n\n  | t |\n  |---|\n  | u |\n\n  e\n- f\n\n  g\n"},
      {"an item ended by a line less indented", "- a\n\n  b\n\nc\n\n- d\n\n  e\n   f\n"},
      {"a list in a quote", "> a\n>\n> - b\n>   more\n> - c\n>\n>   d\n> - e\nlazy\n"},
      {"lists in a quote one after another", "> 1. a\n> 2. b\n> - c\n> - d\n>\n> e\n"},
      {"task and nested lists in a quote",
       "> - [ ] a\n>   - b\n>   - c\n> - [x] d\n\n> - e\n> - f"},
      {"a list in an item", "- a\n  - b\n    more\n  - c\n\n    d\n  - e\nlazy\n- f\n"},
      {"lists in an item one after another", "- a\n\n  1. b\n  2. c\n  - d\n  - e\n\n  f\n"},
      {"task and nested lists in an item",
       "- [ ] a\n  - [x] b\n    - c\n    - d\n  - e\n- [x]\n  - f\n  - g\n"},
      {"an item opening with a long list", "- - a\n  - b\n  - c\n- 1. d\n  2. e\n"},
      {"a task item opening with a list", "- [x] \n  - a\n  - b\n- [ ] \n\n  1. c\n  2. d\n"},
      {"a list in an item holding notes and references",
       "- a\n  - b[^n]\n  - [r]\n  - [^n]: not here\n\n[^n]: note\n\n[r]: /u\n"},
      {"lists three and four deep",
       "- a\n  - b\n    - c\n    - d\n      1. e\n      2. f\n    - g\n  - h\n"},
      {"an item of many blocks in a list in an item",
       "- a\n  - b\n\n    c\n\n    > d\n\n        code\n  - e\n\n    f\n- g\n"},
      {"an item of many blocks in a quote's list",
       "> - a\n>\n>   b\n>\n>   - c\n>\n>     d\n>   - e\n> - f\n>\n>   g\nlazy\n"},
      {"task items of many blocks deep down",
       "- a\n  - [x] b\n\n    c\n    - [ ] \n\n      d\n\n      - e\n  - [x] \n    - f\n"},
      {"lists deeper than those given open",
       "- a\n  - b\n    - c\n      - d\n        - e\n          - f\n            - g\n              "
       "- h\n\n"
       "                i\n              - j\n            - k\n\n              l\n          - m\n- "
       "n\n"},
      {"deep lists ended at every depth",
       "- a\n  - b\n    - c\n\n      d\n  e\n\n    f\ng\n\n- h\n  - i\n    - j\n"},
      {"a quote of many blocks in an item",
       "- a\n\n  > b\n  >\n  > c\n  lazy\n  >\n  > # d\n  > - e\n  >   - f\n  > > g\n- h\n"},
      {"an item opening with a quote", "- > a\n  >\n  > b\n- > c\n\n  > d\n  e\n"},
      {"a task item opening with a quote", "- [x] > a\n  >\n  > b\n- [ ] \n  > c\n  >\n  > d\n"},
      {"quotes ended by blank lines and lazy lines in items",
       "- > a\n  > b\nlazy\n\n  c\n- > d\n\n  > e\n- >\n- > f\n  >\n"},
      {"a quote in an item of a list in an item and of a quote's list",
       "- a\n  - > b\n    >\n    > c\n  - d\n\n> - > e\n>   >\n>   > f\n> - g\n"},
      {"a quote of many blocks in a quote",
       "> a\n>\n> > b\n> >\n> > # c\n> > - d\n> >   - e\n> > > f\n> lazy\n>\n> g\n"},
      {"quotes in a quote ended by blank lines and lazy lines",
       "> > a\n> > b\nlazy\n\n> > c\n>\n> > d\n\n> >\n> - > e\n>   >\n>   > f\n"},
      {"a note defined in a quote in a quote",
       "a[^q]\n\n> > [^q]: in the quote\n> > more\n\nb[^q]\n"},
      {"notes and references in a quote in an item",
       "- > a[^n] [r]\n  >\n  > [r]: /u\n  > [^n]: not here\n\n[^n]: note\n"},
  };
  GivenOpen given_open;
  for (const auto& [name, markdown] : cases) {
    const std::string whole = whole_parse(markdown);
    for (const std::size_t read_whole : {std::size_t{0}, mirvel::parser::PieceSizes{}.read_whole}) {
      for (std::size_t chunk = 1; chunk <= markdown.size() + 1; ++chunk) {
        std::size_t children = 0;
        const std::string given = parse_in_children(
            markdown, {.chunk = chunk, .read_whole = read_whole}, children, &given_open);
        ASSERT_EQ(given, whole) << name << ", chunks of " << chunk << " bytes, read whole up to "
                                << read_whole << ":\n"
                                << markdown;
      }
    }
  }
  EXPECT_GT(given_open.items, 100u);
  EXPECT_GT(given_open.lists, 100u);
  EXPECT_GT(given_open.item_lists, 100u);
  EXPECT_GT(given_open.inner_items, 100u);
  EXPECT_GT(given_open.item_quotes, 100u);
  EXPECT_GT(given_open.quotes_in_quotes, 100u);
}

// Texts of a few lines drawn from the shapes that open, continue and end
// lists, items, quotes and the blocks in them at several depths (markers,
// indentation, blank and lazy lines, fences, tables, definitions, quotes
// in items and in quotes): every text of up to three lines, and a sample of
// longer ones, gives the blocks of a whole parse wherever the chunks end.
TEST(ParserItemsAndRows, NestedListsItemsAndQuotesOfAnyShapeAreTheBlocksOfAWholeParse) {
  const std::vector<std::string> lines = {
      "- a",       "  - b",      "    - c",    "1. d",     "  2) e", "> f",    "> - g",
      ">   - h",   "",           "  para",     "    more", "lazy",   "* i",    "- [ ] t",
      "  - [x] u", "  ```",      "```",        "  # h",    "| a |",  "|---|",  "  | b |",
      "[r]: /u",   "[^n]: note", "x [r] [^n]", "  > q",    "- - k",  "- [x] ", "      - v",
      "      w",   ">     - y",  "  >",        "- > z",    "> > r",  "> >"};
  std::size_t texts = 0;
  const auto check = [&texts](const std::string& markdown) {
    ++texts;
    const std::string whole = whole_parse(markdown);
    for (const std::size_t read_whole : {std::size_t{0}, mirvel::parser::PieceSizes{}.read_whole}) {
      for (const std::size_t chunk : {1, 5, 64}) {
        std::size_t children = 0;
        ASSERT_EQ(parse_in_children(markdown, {.chunk = chunk, .read_whole = read_whole}, children),
                  whole)
            << "chunks of " << chunk << ", read whole up to " << read_whole << ":\n"
            << markdown;
      }
    }
  };
  mirvel::test::for_each_text_of_lines(lines, check);
  if (HasFatalFailure()) return;
  EXPECT_GT(texts, 39000u);
}

// A note copied into many items spends the budget of copies, which counts
// the whole document's nodes: the items given and released are counted in,
// so that the budget runs out where it does in a whole parse.
TEST(ParserItemsAndRows, CountTowardsTheBudgetOfNoteCopiesAsInAWholeParse) {
  std::string definitions = "\n";
  for (int i = 0; i < 12; ++i) {
    definitions += "[^d" + std::to_string(i) + "]: [^d" + std::to_string(i + 1) + "] [^d" +
                   std::to_string(i + 1) + "]\n\n";
  }
  definitions += "[^d12]: *x*\n";
  // Forty items, one item of forty paragraphs, and one item holding a list
  // of forty items, each naming the note. Counting the nodes reads the rest
  // of the text, after which nothing is given open: the item's list comes
  // with its item whole or, read before, an item at a time.
  std::string items;
  std::string paragraphs = "- an item\n";
  std::string inner_items = "- an item\n";
  for (int i = 0; i < 40; ++i) {
    items += "- item " + std::to_string(i) + "[^d0]\n";
    paragraphs += "\n  paragraph " + std::to_string(i) + "[^d0]\n";
    inner_items += "  - item " + std::to_string(i) + "[^d0]\n";
  }
  const std::pair<std::string, std::vector<std::size_t>> cases[] = {
      {items + definitions, {40}},
      {paragraphs + definitions, {1}},
      {inner_items + definitions, {1, 41}},
  };
  for (const auto& [doubling, counts] : cases) {
    const std::string whole = whole_parse(doubling);
    ASSERT_NE(whole.find("Note[]"), std::string::npos) << "the budget is to be spent";
    for (const std::size_t read_whole : {std::size_t{0}, mirvel::parser::PieceSizes{}.read_whole}) {
      for (const std::size_t chunk : {1, 50, 4096}) {
        std::size_t children = 0;
        EXPECT_EQ(parse_in_children(doubling, {.chunk = chunk, .read_whole = read_whole}, children),
                  whole)
            << "chunks of " << chunk << ", read whole up to " << read_whole;
        EXPECT_NE(std::find(counts.begin(), counts.end(), children), counts.end()) << children;
      }
    }
  }
}

// A text of a head, then a unit repeated, its copy's number between
// `before` and `after`.
struct RepeatedShape {
  const char* head;
  const char* before;
  const char* after;
};

std::string repeated(const RepeatedShape& shape, int copies, const std::string& end) {
  std::string text = shape.head;
  for (int i = 0; i < copies; ++i) text += shape.before + std::to_string(i) + shape.after;
  return text + end;
}

// A long list, item, table, quote, list in a quote, list in an item, list
// three deep, item of a quote's list, quote in an item and quote in a quote,
// and many small tables.
constexpr RepeatedShape LONG_SHAPES[] = {
    {"", "- An item ", " with *emphasis* and $x^2$ in it.\n"},
    {"- [x] An item of many paragraphs\n\n", "  A paragraph ", " with *emphasis* and $x^2$.\n\n"},
    {"| a | b |\n|---|---|\n", "| A cell ", " with *emphasis* | and $x^2$ in it |\n"},
    {"", "> A paragraph ", " with *emphasis* and $x^2$.\n>\n"},
    {"> A quote of a list\n>\n", "> - An item ", " with *emphasis* and $x^2$ in it.\n"},
    {"- An item holding a list\n", "  - An item ", " with *emphasis* and $x^2$ in it.\n"},
    {"- An item holding a list\n  - holding another\n", "    - An item ",
     " with *emphasis* and $x^2$ in it.\n"},
    {"> - An item of many paragraphs\n", ">\n>   A paragraph ", " with *emphasis* and $x^2$.\n"},
    {"- An item holding a quote\n\n  > of many paragraphs\n", "  >\n  > A paragraph ",
     " with *emphasis* and $x^2$.\n"},
    {"> A quote holding a quote\n>\n> > of many paragraphs\n", "> >\n> > A paragraph ",
     " with *emphasis* and $x^2$.\n"},
    {"", "| a | b |\n|:-|-:|\n| ", " | d |\n\n"},
};

// The peak of parse-tree bytes held while the text's lists and tables are
// given an item or a row at a time and dropped.
std::size_t parse_peak(const std::string& markdown) {
  const mirvel::parser::NestedListPieces nested{
      .open = [](Block) {},
      .add = [](Blocks) {},
      .close = [] {},
      .open_item = [] {},
      .add_to_item = [](Blocks) {},
      .close_item = [] {},
      .item_quote = {.open = [] {}, .add = [](Blocks) {}, .close = [] {}}};
  const mirvel::parser::ListPieces lists{
      .open = [](Block) {}, .add = [](Blocks) {}, .close = [] {}, .below = nested};
  const mirvel::parser::TablePieces tables{
      .open = [](const velmora::Table&) {}, .add = [](velmora::Row) {}, .close = [] {}};
  const mirvel::parser::QuotePieces quotes{
      .open = [] {},
      .add = [](Blocks) {},
      .close = [] {},
      .list = nested,
      .quote = {.open = [] {}, .add = [](Blocks) {}, .close = [] {}}};
  mirvel::parser::gfm::reset_held_peak();
  mirvel::parser::parse_each_with_pieces(markdown, {}, [](Block) {},
                                         {.lists = &lists, .tables = &tables, .quotes = &quotes});
  return mirvel::parser::gfm::held_bytes_peak();
}

// The tree of a list's items, a table's rows or a quote's blocks held whole
// took some 20 bytes per byte; a child at a time it is the same at twice the
// length (the children of a chunk of lines exist at once), whether the text
// is read once before for its definitions or not. What the table extension
// keeps beside each row and table goes with it: kept, it grew with the rows
// and the tables.
TEST(ParserItemsAndRows, AParseHoldsTheChildrenStillOpenOnly) {
  for (const RepeatedShape& shape : LONG_SHAPES) {
    for (const char* end : {"", "\n[r]: /u\n", "\n[^n]: The note.\n"}) {
      const std::string small = repeated(shape, 40000, end);
      const std::string large = repeated(shape, 80000, end);
      const std::size_t small_peak = parse_peak(small);
      const std::size_t large_peak = parse_peak(large);
      EXPECT_LT(large_peak, small_peak * 5 / 4) << "then " << small_peak << "; end " << end;
    }
  }
}

}  // namespace parser_items_and_rows
