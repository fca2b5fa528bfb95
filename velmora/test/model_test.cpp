#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "velmora/pandoc.hpp"

namespace velmora {
namespace {

TEST(Model, EmptyValuesAreValid) {
  Pandoc doc{{}, {}, {}};
  EXPECT_TRUE(doc.meta.empty());
  EXPECT_TRUE(doc.blocks.empty());
  EXPECT_TRUE(doc.pandoc_api_version.empty());
  Block table = Table{
      {}, {Alignment::AlignLeft, Alignment::AlignRight, Alignment::AlignCenter}, {0.5}, {}, {}};
  EXPECT_EQ(table.index(), 11u);
  Block header = Header{-3, {}, {}};
  EXPECT_EQ(std::get<Header>(header).level, -3);
}

TEST(Model, CopiesAreDeepAndIndependent) {
  Block original = BlockQuote{{Para{{Str{"x"}, Note{{Plain{{Str{"n"}}}}}}}}};
  Block copy = original;
  EXPECT_EQ(copy, original);
  auto& para = std::get<Para>(std::get<BlockQuote>(copy).content[0]);
  std::get<Str>(para.content[0]).text = "changed";
  EXPECT_NE(copy, original);
  EXPECT_EQ(
      std::get<Str>(std::get<Para>(std::get<BlockQuote>(original).content[0]).content[0]).text,
      "x");
}

TEST(Model, BoxedAttributesAndTargetsCopyDeeplyAndCompareByValue) {
  Inline original = Link{Attr{"id", {"c"}, {{"k", "v"}}}, {Str{"text"}}, {"https://x.org", "t"}};
  Inline copy = original;
  EXPECT_EQ(copy, original);
  Link& link = std::get<Link>(copy);
  EXPECT_EQ(link.target->url, "https://x.org");
  EXPECT_EQ(link.target->title, "t");
  link.target->url = "changed";
  EXPECT_NE(copy, original);
  EXPECT_EQ(std::get<Link>(original).target->url, "https://x.org");
  link.target->url = "https://x.org";
  link.attr->classes.push_back("d");
  EXPECT_NE(copy, original);
  EXPECT_EQ(std::get<Link>(original).attr->classes, (std::vector<std::string>{"c"}));
  EXPECT_EQ(Inline(Code{}), Inline(Code{{}, ""}));
}

// Every boxed part of a block or an inline is copied with it and compared by
// value: a copy equals its original, and changing a boxed part of the copy
// leaves the original as it was (a shared part would change both).
TEST(Model, BoxedPartsOfBlocksAndInlinesCopyDeeplyAndCompareByValue) {
  const Attr attr{"id", {"c"}, {{"k", "v"}}};
  const Citation citation{"key", {Str{"see"}}, {}, CitationMode::AuthorInText, 1, 2};
  const struct {
    const char* name;
    Block original;
    std::function<void(Block&)> change;
  } cases[] = {
      {"header attributes", Header{2, attr, {Str{"h"}}},
       [](Block& b) { std::get<Header>(b).attr->identifier = "other"; }},
      {"code block attributes", CodeBlock{attr, "x"},
       [](Block& b) { std::get<CodeBlock>(b).attr->classes.push_back("d"); }},
      {"div attributes", Div{attr, {Null{}}},
       [](Block& b) { std::get<Div>(b).attr->attributes[0].second = "w"; }},
      {"raw block format", RawBlock{"html", "<b>"},
       [](Block& b) { *std::get<RawBlock>(b).format = "tex"; }},
      {"table caption", Table{{Str{"c"}}, {}, {}, {}, {}},
       [](Block& b) { std::get<Str>(std::get<Table>(b).caption->at(0)).text = "d"; }},
      {"table alignments", Table{{}, {Alignment::AlignLeft}, {}, {}, {}},
       [](Block& b) { std::get<Table>(b).alignments->at(0) = Alignment::AlignRight; }},
      {"table widths", Table{{}, {}, {0.5}, {}, {}},
       [](Block& b) { std::get<Table>(b).widths->at(0) = 0.25; }},
      {"table header", Table{{}, {}, {}, {{Plain{{Str{"h"}}}}}, {}},
       [](Block& b) { std::get<Table>(b).header->at(0).push_back(Null{}); }},
      {"table rows", Table{{}, {}, {}, {}, {{{Plain{{Str{"r"}}}}}}},
       [](Block& b) { std::get<Table>(b).rows->at(0).push_back({}); }},
      {"cite citations", Para{{Cite{{citation}, {Str{"[@key]"}}}}},
       [](Block& b) {
         std::get<Cite>(std::get<Para>(b).content[0]).citations->at(0).citationId = "k2";
       }},
      {"raw inline format", Plain{{RawInline{"html", "<i>"}}},
       [](Block& b) { *std::get<RawInline>(std::get<Plain>(b).content[0]).format = "tex"; }},
  };
  for (const auto& c : cases) {
    Block copy = c.original;
    EXPECT_EQ(copy, c.original) << c.name;
    c.change(copy);
    EXPECT_NE(copy, c.original) << c.name;
  }
  // Boxes compare what they hold, not where: values built apart are equal.
  EXPECT_EQ(Block(RawBlock{"html", "<b>"}), cases[3].original);
  EXPECT_EQ(*std::get<RawBlock>(cases[3].original).format, "html");
  EXPECT_EQ(Block(Table{{}, {}, {}, {}, {{{Plain{{Str{"r"}}}}}}}), cases[8].original);
  EXPECT_EQ(std::get<Table>(cases[8].original).rows->at(0).at(0).at(0), Block(Plain{{Str{"r"}}}));
}

// The variants of a list are held at the size of the largest one, and a
// document is mostly words and spaces in short paragraphs (a table cell of a
// million one-word paragraphs is a million blocks of one inline each). The
// rare large parts are boxed, so that every inline takes no more room than a
// word and a pointer, and every block no more than a paragraph and two words.
template <typename Variant, std::size_t... I>
std::size_t largest_alternative(std::index_sequence<I...>) {
  return std::max({sizeof(std::variant_alternative_t<I, Variant>)...});
}
template <typename Variant>
std::size_t largest_alternative() {
  return largest_alternative<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>());
}

TEST(Model, AWordTakesNoMoreRoomThanItMust) {
  EXPECT_LE(largest_alternative<InlineVariant>(), sizeof(Str) + sizeof(void*));
  EXPECT_LE(sizeof(Inline), sizeof(Str) + 16);
}

TEST(Model, AParagraphTakesNoMoreRoomThanItMust) {
  EXPECT_LE(largest_alternative<BlockVariant>(), sizeof(Para) + 2 * sizeof(void*));
  EXPECT_LE(sizeof(Block), sizeof(Para) + 24);
}

TEST(Model, NanWidthEqualsNothingAtAnyDepth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Block table = Table{{}, {}, {nan}, {}, {}};
  Block copy = table;
  EXPECT_NE(copy, table);
  Block nested = Div{{}, {BlockQuote{{table}}}};
  Block nested_copy = nested;
  EXPECT_NE(nested_copy, nested);
  Block zero = Table{{}, {}, {0.0}, {}, {}};
  Block negative_zero = Table{{}, {}, {-0.0}, {}, {}};
  EXPECT_EQ(zero, negative_zero);
}

TEST(Model, MetaMapKeysIterateInByteOrderAndReplace) {
  MetaMapEntries entries;
  entries["b"] = MetaValue{MetaString{"1"}};
  entries["a"] = MetaValue{MetaString{"2"}};
  entries["ab"] = MetaValue{MetaString{"3"}};
  entries["B"] = MetaValue{MetaString{"4"}};
  entries["\xc3\xa9"] = MetaValue{MetaString{"5"}};
  entries["a"] = MetaValue{MetaString{"replaced"}};
  std::vector<std::string> keys;
  for (const auto& [key, value] : entries) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xc3\xa9"}));
  EXPECT_EQ(std::get<MetaString>(*entries["a"]).text, "replaced");
}

TEST(Model, VariantOrdinalsFollowTheForm) {
  EXPECT_EQ(Inline{Span{}}.index(), 18u);
  EXPECT_EQ(Inline{Str{}}.index(), 0u);
  EXPECT_EQ(Block{Null{}}.index(), 13u);
  EXPECT_EQ(MetaValue{MetaBlocks{}}.index(), 5u);
}

}  // namespace
}  // namespace velmora
