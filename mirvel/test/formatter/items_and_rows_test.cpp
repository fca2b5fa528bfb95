// "reformat" gives the formatter each top-level list an item at a time,
// each table a row at a time and each quote a block at a time (and open
// items and the lists among their blocks so, at every depth): the text is
// the one the lists, tables and quotes formatted whole give, markers,
// numbers, task boxes, padded cells, quote marks and the notes of items,
// cells and quotes included, under every flag.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "flag_combinations.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/parser/gfm.hpp"
#include "mirvel/pipeline.hpp"

namespace mirvel::formatter {
namespace {

using test::every_flag_combination;
using test::flags_of;

TEST(ItemsAndRows, ReformatOfListsAndTablesIsTheWholeBlocksFormatted) {
  const std::pair<const char*, std::string> cases[] = {
      {"bullets and numbers", "- a\n- b\n\n3. c\n4. d\n"},
      // A list after a list of its kind takes the other markers, and the
      // next one the first again; a paragraph between them ends the run.
      {"lists one after another", "- a\n\n\n- b\n\n\n- c\n\npara\n\n- d\n\n1. e\n\n\n1. f\n"},
      {"numbers from nine on", "9. a\n10. b\n11. c\n"},
      {"loose items of several blocks",
       "- a\n\n  more\n\n- b\n\n  > quote\n\n- ```\n  code\n  ```\n"},
      {"nested lists", "- a\n  - b\n    1. c\n- d\n"},
      {"task items", "- [ ] a\n- [x] b\n- [ ]\n- [x] [x] text like a box\n"},
      {"empty items", "-\n- a\n-\n"},
      {"notes in items", "- a[^n]\n- b^[inline *note*]\n\nafter[^n]\n\n[^n]: The note.\n"},
      {"a list first and last", "- first\n\npara\n\n1. last"},
      {"a long item",
       "- " + std::string(300, 'w') + " words to wrap " + std::string(90, 'x') + "\n- next\n"},
      {"a table", "| a | bb |\n|:-|--:|\n| ccc | *d* |\n| 漢字 | $x$ |\n"},
      {"a table of its header only", "| a |\n|:-:|\n"},
      {"rows of other lengths", "| a | b | c |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 |\n"},
      {"notes and escapes in cells",
       "| `a\\|b` | c[^n] |\n|---|---|\n| \\| | ^[in] |\n\nafter[^n]\n\n[^n]: The note.\n"},
      {"tables after lists", "- a\n\n| t |\n|---|\n| u |\n\n- b\n\n\n- c\n"},
      {"a table first and last", "| a |\n|---|\n\npara\n\n| b |\n|---|\n| c |"},
      {"a quote of blocks",
       "> a\n>\n> # h\n>\n> - b\n>\n> ```\n> code\n> ```\n>\n> | t |\n> |---|\n> | u |\n"},
      {"quotes one after another, nested and lazy", "> a\n\n> b\n> > c\nlazy\n\n>\n\n> d\n"},
      {"an empty quote first and last", ">\n\npara\n\n>"},
      {"lists around quotes", "- a\n\n> q\n\n- b\n\n\n- c\n> r\n"},
      {"notes in a quote", "> a[^n]\n>\n> b^[inline]\n\nafter\n\n[^n]: The note.\n"},
      {"a quote of front matter first", "> ---\n> a: b\n> ---\n"},
      {"quotes ending in lists",
       "> a\n>\n> - b\n> - c\n>   - d\n> 1. e\n> 2. f\n\n> - [ ] g\n> - [x] h\n\n> - i\n>\n>   "
       "j\n> - k\n"},
      {"a quote's list after a list", "- a\n- b\n\n> - c\n> - d\n\n- e\n"},
      {"items ending in lists",
       "- a\n  - b\n  - c\n    - d\n  1. e\n  2. f\n\n- [ ] g\n  - [x] h\n  - i\n\n"
       "- j\n\n  - k\n\n    l\n  - m\n"},
      {"items opening with a list",
       "- - a\n  - b\n- 1. c\n  2. d\n- [x] \n  - e\n  - f\n\n- - g\n\n  - h\n"},
      {"an item's list after a list", "- a\n- b\n  - c\n  - d\n\n\n- e\n  * f\n"},
      {"notes in an item's list", "- a\n  - b[^n]\n  - c^[inline]\n\nafter\n\n[^n]: The note.\n"},
      {"lists three deep, items of many blocks at every depth",
       "- a\n  - b\n\n    c\n    - d\n\n      e\n\n          code\n    - [x] \n\n      f\n  g\n- "
       "h\n"},
      {"a quote's list, items of many blocks at every depth",
       "> - a\n>\n>   b\n>   - c\n>\n>     d\n>     1. e\n>\n>        f\n> - g\n>\n>   h\nlazy\n"},
      {"a long quoted paragraph",
       "> " + std::string(200, 'w') + " words to wrap " + std::string(90, 'x') + "\n"},
  };
  const std::vector<FormatOptions> all = every_flag_combination();
  for (const auto& [name, markdown] : cases) {
    for (const FormatOptions& options : all) {
      const std::string whole =
          pipeline::format_document(pipeline::parse_markdown(markdown, {}), options);
      EXPECT_EQ(pipeline::reformat(markdown, {}, options), whole)
          << name << ", flags " << flags_of(options) << ":\n"
          << markdown;
    }
  }
}

// How the formatter is given the items of a document's top-level lists: a
// block at a time, that and the lists among those blocks an item at a time,
// or that at every depth, every other item of a list below the top level a
// block at a time, as the parser gives them.
enum class Given { ItemBlocks, ListsInItems, AtEveryDepth };

std::vector<velmora::Blocks>* items_of(velmora::Block& block) {
  if (auto* bullets = std::get_if<velmora::BulletList>(&block)) return &bullets->items;
  if (auto* ordered = std::get_if<velmora::OrderedList>(&block)) return &ordered->items;
  return nullptr;
}

// A quote below the top level a block at a time, to the writer's members
// for where it stands.
void give_quote_blocks(Writer& writer, velmora::BlockQuote& quote, void (Writer::*open)(),
                       void (Writer::*add)(velmora::Block), void (Writer::*close)()) {
  (writer.*open)();
  for (velmora::Block& block : quote.content) (writer.*add)(std::move(block));
  (writer.*close)();
}

// The blocks of an open item one at a time, and the lists among them as
// `given` says, and the quotes among them a block at a time unless the
// item's blocks are all that is given so.
void give_item_blocks(Writer& writer, velmora::Blocks item, Given given) {
  for (velmora::Block& block : item) {
    std::vector<velmora::Blocks>* inner = items_of(block);
    auto* quote = std::get_if<velmora::BlockQuote>(&block);
    if (quote != nullptr && given != Given::ItemBlocks) {
      give_quote_blocks(writer, *quote, &Writer::open_item_quote, &Writer::add_to_item_quote,
                        &Writer::close_item_quote);
      continue;
    }
    if (given == Given::ItemBlocks || inner == nullptr) {
      writer.add_to_list_item(std::move(block));
      continue;
    }
    std::vector<velmora::Blocks> inner_items = std::move(*inner);
    writer.open_item_list(block);
    bool in_blocks = given == Given::AtEveryDepth;
    for (velmora::Blocks& inner_item : inner_items) {
      if (in_blocks) {
        writer.open_list_item();
        give_item_blocks(writer, std::move(inner_item), given);
        writer.close_list_item();
      } else {
        writer.add_item_list_item(std::move(inner_item));
      }
      in_blocks = !in_blocks && given == Given::AtEveryDepth;
    }
    writer.close_item_list();
  }
}

// A list of a top-level quote an item at a time, every other item (the
// first among them) a block at a time, and the lists and quotes among its
// blocks so again.
void give_quote_list(Writer& writer, velmora::Block list) {
  std::vector<velmora::Blocks> items = std::move(*items_of(list));
  writer.open_quote_list(list);
  bool in_blocks = true;
  for (velmora::Blocks& item : items) {
    if (!in_blocks) {
      writer.add_quote_list_item(std::move(item));
    } else {
      writer.open_quote_list_item();
      for (velmora::Block& block : item) {
        if (auto* quote = std::get_if<velmora::BlockQuote>(&block)) {
          give_quote_blocks(writer, *quote, &Writer::open_quote_item_quote,
                            &Writer::add_to_quote_item_quote, &Writer::close_quote_item_quote);
        } else if (items_of(block) != nullptr) {
          give_quote_list(writer, std::move(block));
        } else {
          writer.add_to_quote_list_item(std::move(block));
        }
      }
      writer.close_quote_list_item();
    }
    in_blocks = !in_blocks;
  }
  writer.close_quote_list();
}

// A top-level quote a block at a time, its lists as give_quote_list gives
// them and its quotes a block at a time.
void give_quote(Writer& writer, velmora::BlockQuote quote) {
  writer.open_quote();
  for (velmora::Block& block : quote.content) {
    if (auto* inner = std::get_if<velmora::BlockQuote>(&block)) {
      give_quote_blocks(writer, *inner, &Writer::open_inner_quote, &Writer::add_to_inner_quote,
                        &Writer::close_inner_quote);
    } else if (items_of(block) != nullptr) {
      give_quote_list(writer, std::move(block));
    } else {
      writer.add_to_quote(std::move(block));
    }
  }
  writer.close_quote();
}

// The text of a document whose top-level lists are given to the formatter
// an item's block at a time, as the parser gives a list's last item while it
// is still open, and the lists among those blocks as `given` says; its
// top-level quotes as give_quote gives them.
std::string formatted_in_item_blocks(velmora::Pandoc document, const FormatOptions& options,
                                     Given given) {
  std::string text;
  Writer writer(options, [&text](std::string_view piece) { text += piece; });
  for (velmora::Block& block : document.blocks) {
    std::vector<velmora::Blocks>* items = items_of(block);
    if (auto* quote = std::get_if<velmora::BlockQuote>(&block)) {
      give_quote(writer, std::move(*quote));
      continue;
    }
    if (items == nullptr) {
      writer.add(std::move(block));
      continue;
    }
    std::vector<velmora::Blocks> taken = std::move(*items);
    writer.open_list(block);
    for (velmora::Blocks& item : taken) {
      writer.open_list_item();
      give_item_blocks(writer, std::move(item), given);
      writer.close_list_item();
    }
    writer.close_list();
  }
  std::move(writer).finish();
  return text;
}

TEST(ItemsAndRows, AnItemGivenABlockAtATimeIsFormattedAsTheItemGivenWhole) {
  const std::pair<const char*, std::string> cases[] = {
      {"items of several blocks", "- a\n\n  b\n\n  # c\n\n      code\n\n  > d\n- e\n"},
      {"task items", "- [ ] a\n\n  b\n- [x]\n- [x] [x] like a box\n\n  c\n"},
      {"items opening with a list or a blank", "1. - a\n   - b\n\n   c\n2. <!-- x -->\n\n   d\n"},
      {"a task box before a block that writes nothing", "- [ ] <!-- x -->\n\n  text\n"},
      {"empty items", "-\n- a\n-\n"},
      {"notes in items", "- a[^n]\n\n  b^[inline]\n\n[^n]: The note.\n"},
      {"lists one after another", "- a\n\n  b\n\n\n- c\n\n1. d\n"},
      {"an item opening with a loose list", "- - a\n\n  - b\n\n- c\n  - d\n\n  - e\n"},
      {"lists in items", "- a\n  - b\n    - c\n  1. d\n\n  e\n- [x] f\n  - g\n- - h\n  - i\n"},
      {"an item's lists one after another", "- a\n  - b\n\n\n  - c\n\n  * d\n"},
      {"an empty item's list and items", "- a\n  -\n  - <!-- x -->\n  - b\n"},
      {"lists three and four deep",
       "- a\n  - b\n\n    c\n    - [x] d\n\n      e\n      1. f\n\n         g\n      2. h\n    - "
       "i\n"
       "  - j\n\n    k\n- l\n"},
      {"deep items opening with lists or blanks",
       "- a\n  - - b\n\n      c\n    - d\n  - <!-- x -->\n\n    e\n  - [ ] \n    - f\n"},
      {"lists eight deep",
       "- a\n  - b\n    - c\n      - d\n        - e\n          - f\n            - g\n              "
       "- h\n\n"
       "                i\n              - j\n            - k\n- l\n"},
      {"notes deep down", "- a\n  - b\n    - c[^n]\n\n      d^[inline]\n\n[^n]: The note.\n"},
      {"quotes of many blocks in items",
       "- a\n\n  > b\n  >\n  > # c\n  >\n  > - d\n  >   - e\n  >\n  > > f\n  >\n  >     code\n\n"
       "  g\n- > h\n  >\n  > i\n- [x] \n  > j\n"},
      {"empty quotes and quotes that write nothing in items",
       "- >\n- a\n\n  >\n- > <!-- x -->\n  >\n  > <!-- y -->\n\n  b\n- c\n  > <!-- z -->\n"},
      {"quotes deep in items", "- a\n  - > b\n    >\n    > c\n    - d\n\n      > e\n\n      f\n"},
      {"quotes in a quote's items",
       "> - > a\n>   >\n>   > b\n> - c\n> - d\n>\n>   > e\n>   - > f\n>     >\n>     > g\n>\n> "
       "h\n"},
      {"quotes of many blocks in a quote",
       "> a\n>\n> > b\n> >\n> > # c\n> >\n> > - d\n> > > e\n>\n> > f\n>\n> g\n\n> >\n>\n> "
       "> <!-- x -->\n> >\n> > <!-- y -->\n"},
      {"notes in quotes in items", "- > a[^n]\n  >\n  > b^[inline]\n\nafter\n\n[^n]: The note.\n"},
  };
  const std::vector<FormatOptions> all = every_flag_combination();
  for (const auto& [name, markdown] : cases) {
    for (const FormatOptions& options : all) {
      for (const Given given : {Given::ItemBlocks, Given::ListsInItems, Given::AtEveryDepth}) {
        EXPECT_EQ(formatted_in_item_blocks(pipeline::parse_markdown(markdown, {}), options, given),
                  pipeline::format_document(pipeline::parse_markdown(markdown, {}), options))
            << name << ", flags " << flags_of(options) << ", given " << static_cast<int>(given)
            << ":\n"
            << markdown;
      }
    }
  }
}

// Each text of a head and a unit repeated to 8 MB: its first text is handed
// on while the parser has read a small part of it, and the text is the one
// the blocks formatted whole give. (A text is handed on a megabyte at a
// time: a shorter one could not tell a block given in pieces from one given
// whole.)
void expect_handed_on_as_written(
    std::span<const std::tuple<const char*, const char*, const char*>> units) {
  for (const auto& [start, unit, rest] : units) {
    std::string markdown = start;
    for (int i = 0; markdown.size() < (std::size_t{1} << 23); ++i) {
      markdown += unit + std::to_string(i) + rest;
    }
    std::string text;
    std::size_t read_at_first_text = 0;
    parser::gfm::reset_parsed_bytes();
    pipeline::reformat(markdown, {}, {}, [&](std::string_view piece) {
      if (text.empty()) read_at_first_text = parser::gfm::parsed_bytes();
      text += piece;
    });
    EXPECT_LT(read_at_first_text, markdown.size() / 4) << unit;
    EXPECT_EQ(text, pipeline::format_document(pipeline::parse_markdown(markdown, {}), {})) << unit;
  }
}

// A long list's, item's or nested list's.
TEST(ItemsAndRows, ALongListIsHandedOnAsItIsWritten) {
  const std::tuple<const char*, const char*, const char*> units[] = {
      {"", "- An item ", " with *emphasis* and $x^2$.\n"},
      {"- An item\n\n", "  A paragraph of one item ", " with *emphasis* and $x^2$.\n\n"},
      {"- An item\n\n", "  - An item of an item ", " with *emphasis* and $x^2$.\n"},
      {"- An item\n  - of a list\n", "    - An item three deep ", " with *emphasis* and $x^2$.\n"},
  };
  expect_handed_on_as_written(units);
}

// A long quote's, quote's list's or quote's item's, and a long quote's in
// an item, a quote or a quote's item.
TEST(ItemsAndRows, ALongQuoteIsHandedOnAsItIsWritten) {
  const std::tuple<const char*, const char*, const char*> units[] = {
      {"", "> A paragraph ", " with *emphasis* and $x^2$.\n>\n"},
      {"", "> - An item of a quote ", " with *emphasis* and $x^2$.\n"},
      {"> - An item\n", ">\n>   A paragraph of a quote's item ", " with *emphasis* and $x^2$.\n"},
      {"- An item\n\n", "  > A paragraph of an item's quote ",
       " with *emphasis* and $x^2$.\n  >\n"},
      {"> A quote\n>\n", "> > A paragraph of a quote's quote ",
       " with *emphasis* and $x^2$.\n> >\n"},
      {"> - An item\n>\n", ">   > A paragraph of a quote's item's quote ",
       " with *emphasis* and $x^2$.\n>   >\n"},
  };
  expect_handed_on_as_written(units);
}

// A long table is padded to its widest cell, which its last row may hold.
TEST(ItemsAndRows, ALongTableIsPaddedToItsWidestCellWhereverItIs) {
  std::string markdown = "| a | b |\n|---|--:|\n";
  for (int i = 0; i < 30000; ++i) markdown += "| " + std::to_string(i) + " | *c* |\n";
  markdown += "| the widest cell of all | d |\n";
  const std::string text = pipeline::reformat(markdown, {}, {});
  EXPECT_EQ(text, pipeline::format_document(pipeline::parse_markdown(markdown, {}), {}));
  EXPECT_TRUE(
      text.starts_with("| a                      | b   |\n"
                       "|------------------------|----:|\n"
                       "| 0                      | *c* |\n"))
      << text.substr(0, 200);
}

}  // namespace
}  // namespace mirvel::formatter
