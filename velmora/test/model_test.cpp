#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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

// A document is mostly words and spaces: an inline holds no more than its
// largest unboxed variant, a raw inline's two texts.
TEST(Model, InlineIsNoLargerThanARawInline) {
  EXPECT_LE(sizeof(Inline), sizeof(RawInline) + alignof(RawInline));
  EXPECT_LE(sizeof(Link), sizeof(RawInline));
  EXPECT_LE(sizeof(Code), sizeof(RawInline));
  EXPECT_LE(sizeof(Span), sizeof(RawInline));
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
