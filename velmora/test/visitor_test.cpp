#include "velmora/visitor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

Inline str(std::string text) {
  return Str{std::move(text)};
}
Block para(std::string text) {
  return Para{{str(std::move(text))}};
}

// Records the text of every Str and the variant index of every block offered.
class Recorder : public visitor::MutVisitor {
 public:
  std::vector<std::string> seen;
  bool walk_links = true;

  void visit_block(Block& block) override {
    seen.push_back("block:" + std::to_string(block.index()));
    walk_block(block);
  }
  void visit_inline(Inline& inline_) override {
    if (auto* s = std::get_if<Str>(&inline_)) seen.push_back(s->text);
    if (std::holds_alternative<Image>(inline_)) seen.push_back("image");
    if (!walk_links && std::holds_alternative<Link>(inline_)) return;
    walk_inline(inline_);
  }
};

// The application's whole-document walk: metadata first, then the blocks.
void walk_document(visitor::MutVisitor& v, Meta& meta, Blocks& blocks) {
  for (auto& [key, value] : meta) v.walk_meta(value);
  v.visit_vec_block(blocks);
}

TEST(Visitor, LeafBlocksOfferNoInlines) {
  Blocks blocks{CodeBlock{{}, "x"}, RawBlock{"html", "<b>"}, HorizontalRule{}, Null{}};
  Recorder r;
  r.visit_vec_block(blocks);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"block:3", "block:4", "block:10", "block:13"}));
}

TEST(Visitor, TableCaptionThenHeaderThenRows) {
  Blocks blocks{Table{{str("caption")},
                      {Alignment::AlignLeft},
                      {0.5},
                      {{para("h1")}, {para("h2")}},
                      {{{para("r1c1")}, {para("r1c2")}}, {{para("r2c1")}}}}};
  Recorder r;
  r.visit_vec_block(blocks);
  EXPECT_EQ(r.seen,
            (std::vector<std::string>{"block:11", "caption", "block:1", "h1", "block:1", "h2",
                                      "block:1", "r1c1", "block:1", "r1c2", "block:1", "r2c1"}));
}

TEST(Visitor, DefinitionEntriesInOrder) {
  Blocks blocks{DefinitionList{{Definition{{str("t1")}, {{para("d1a")}, {para("d1b")}}},
                                Definition{{str("t2")}, {{para("d2")}}}}}};
  Recorder r;
  r.visit_vec_block(blocks);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"block:8", "t1", "block:1", "d1a", "block:1", "d1b",
                                              "t2", "block:1", "d2"}));
}

TEST(Visitor, CitePrefixesAndSuffixesBeforeContent) {
  Citation first{"a", {str("p1")}, {str("s1")}, CitationMode::NormalCitation, 0, 0};
  Citation second{"b", {str("p2")}, {Note{{para("in-note")}}}, CitationMode::AuthorInText, 0, 0};
  Blocks blocks{Para{{Cite{{first, second}, {str("content")}}}}};
  Recorder r;
  r.visit_vec_block(blocks);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"block:1", "p1", "s1", "p2", "block:1", "in-note",
                                              "content"}));
}

TEST(Visitor, OverrideThatSkipsWalkCutsOffChildren) {
  Blocks blocks{Para{{Link{{}, {str("text"), Image{{}, {str("alt")}, {"i.png", ""}}}, {"u", ""}}}}};
  Recorder walking;
  walking.visit_vec_block(blocks);
  EXPECT_EQ(walking.seen, (std::vector<std::string>{"block:1", "text", "image", "alt"}));

  Recorder cutting;
  cutting.walk_links = false;
  cutting.visit_vec_block(blocks);
  EXPECT_EQ(cutting.seen, (std::vector<std::string>{"block:1"}));
}

TEST(Visitor, MetadataBeforeBlocksAndKeysInByteOrder) {
  Meta meta;
  meta["b"] = MetaInlines{{str("meta-b")}};
  MetaMapEntries nested;
  nested["z"] = MetaValue{MetaBlocks{{para("meta-a-z")}}};
  nested["y"] = MetaValue{MetaList{{MetaInlines{{str("meta-a-y")}}, MetaBool{true}}}};
  meta["a"] = MetaMap{std::move(nested)};
  Blocks blocks{para("body")};
  Recorder r;
  walk_document(r, meta, blocks);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"meta-a-y", "block:1", "meta-a-z", "meta-b",
                                              "block:1", "body"}));
}

// A visitor that rewrites nodes in place, replacing variants.
class Upcaser : public visitor::MutVisitor {
 public:
  void visit_inline(Inline& inline_) override {
    if (std::holds_alternative<SoftBreak>(inline_)) inline_ = Space{};
    if (auto* s = std::get_if<Str>(&inline_)) {
      for (char& c : s->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    walk_inline(inline_);
  }
};

TEST(Visitor, RewritesInPlaceAndDefaultsChangeNothing) {
  Blocks blocks{
      BlockQuote{{Para{{str("a"), SoftBreak{}, Emph{{str("b")}}}}}},
      OrderedList{{3, ListNumberStyle::Decimal, ListNumberDelim::Period}, {{Plain{{str("c")}}}}},
      LineBlock{{{str("d")}, {str("e")}}}};
  Blocks original = blocks;

  visitor::MutVisitor defaults;
  defaults.visit_vec_block(blocks);
  EXPECT_EQ(blocks, original);

  Upcaser up;
  up.visit_vec_block(blocks);
  Blocks expected{
      BlockQuote{{Para{{str("A"), Space{}, Emph{{str("B")}}}}}},
      OrderedList{{3, ListNumberStyle::Decimal, ListNumberDelim::Period}, {{Plain{{str("C")}}}}},
      LineBlock{{{str("D")}, {str("E")}}}};
  EXPECT_EQ(blocks, expected);
}

}  // namespace
}  // namespace velmora
