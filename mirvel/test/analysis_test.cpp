// Document statistics: the counters of a document and the Mermaid diagram kinds.

#include "mirvel/analysis.hpp"

#include <gtest/gtest.h>

#include <string>

#include "analysis_support.hpp"
#include "mirvel/citer/parse.hpp"
#include "mirvel/telemetry.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::analysis {
namespace {

using namespace velmora;
using test::count_of;
namespace json = telemetry::json;

constexpr std::string_view COUNTERS[] = {"b_blocks",    "b_headings", "b_lists", "b_quotes",
                                         "b_code",      "b_tables",   "b_html",  "b_math",
                                         "b_meta",      "i_images",   "i_math",  "i_footnotes",
                                         "i_citations", "i_html",     "c_rtl",   "b_mermaid"};

Inline str(std::string text) {
  return Str{std::move(text)};
}
Block para(Inlines content) {
  return Para{std::move(content)};
}
Block mermaid(std::string first_class, std::string code) {
  return CodeBlock{Attr{"", {std::move(first_class)}, {}}, std::move(code)};
}

// Records the document as one job, whose counts its end leaves for the next event.
Pandoc record(Blocks blocks, Meta meta = {}) {
  const telemetry::JobAnalysis job;
  Pandoc document{std::move(meta), std::move(blocks)};
  record_pandoc(document);
  return document;
}

TEST(RecordPandoc, StoresAllSixteenCountersForAnEmptyDocument) {
  record({});
  for (const std::string_view key : COUNTERS) {
    const json::Value* found = telemetry::analysis().find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, json::Value(std::uint64_t{0})) << key;
  }
  EXPECT_EQ(telemetry::analysis().size(), 16u);
}

TEST(RecordPandoc, CountsBlocksInsideNotesAndImages) {
  record({para({Image{{}, {str("alt")}, {"a.png", ""}}, Note{{para({str("note")})}}})});
  EXPECT_EQ(count_of("b_blocks"), 2u);
  EXPECT_EQ(count_of("i_images"), 1u);
  EXPECT_EQ(count_of("i_footnotes"), 1u);
}

TEST(RecordPandoc, CountsEveryKindAtAnyDepth) {
  Table table{{str("caption")},
              {},
              {},
              {{Plain{{Math{MathType::InlineMath, "x"}}}}},
              {{{Header{2, {}, {str("in cell")}}}}}};
  Blocks blocks{
      Header{1, {}, {Emph{{RawInline{"HTML", "<b>"}}}}},
      BulletList{{{Plain{{str("a")}}}, {BlockQuote{{CodeBlock{{}, "x"}}}}}},
      OrderedList{{}, {{Div{{}, {RawBlock{"yaml", "a: 1"}}}}}},
      DefinitionList{{Definition{{Math{MathType::DisplayMath, "y"}}, {{RawBlock{"Html", "<p>"}}}}}},
      table,
      LineBlock{{{Link{{}, {Image{{}, {}, {}}}, {}}}, {RawInline{"text/html", "<i>"}}}},
      HorizontalRule{},
      Null{},
      RawBlock{"yml", "x"},
  };
  Meta meta;
  meta.emplace("title", MetaString{"t"});
  record(std::move(blocks), std::move(meta));
  const std::pair<std::string_view, std::uint64_t> expected[] = {
      // Header, BulletList, Plain, BlockQuote, CodeBlock, OrderedList, Div, RawBlock,
      // DefinitionList, RawBlock, Table, Plain, Header, LineBlock, HorizontalRule, Null, RawBlock
      {"b_blocks", 17}, {"b_headings", 2}, {"b_lists", 3},   {"b_quotes", 1},
      {"b_code", 1},    {"b_tables", 1},   {"b_html", 1},    {"b_math", 1},
      {"b_meta", 2},    {"i_images", 1},   {"i_math", 1},    {"i_footnotes", 0},
      {"i_html", 1},    {"c_rtl", 0},      {"b_mermaid", 0}, {"i_citations", 0},
  };
  for (const auto& [key, value] : expected) EXPECT_EQ(count_of(key), value) << key;
}

TEST(RecordPandoc, CountsCitedItemsAndTheirPrefixesAndSuffixes) {
  Citation first{"a", {str("\xD7\x90")}, {str("\xD7\x91")}};
  Citation second{"b", {}, {}};
  record({para({Cite{{first, second}, {str("[@a; @b]")}}})});
  EXPECT_EQ(count_of("i_citations"), 2u);
  EXPECT_EQ(count_of("c_rtl"), 2u);
}

TEST(RecordPandoc, CountsCitationsWrittenAsText) {
  record({para({str("see [@a; @b] and [@c]")})});
  EXPECT_EQ(count_of("i_citations"), 3u);
}

TEST(RecordPandoc, LeavesTheCallersDocumentUnchanged) {
  const Blocks blocks{para({str("see [@a; @b]")})};
  const Pandoc after = record(blocks);
  EXPECT_EQ(after.blocks, blocks);
}

// A top-level block is counted as the citation pass leaves it, whether or not
// the pass has anything to find in it.
TEST(AstCountsTopLevel, CountsEachBlockAsTheCitationPassLeavesIt) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C";
  const Block rows[] = {
      para({str("see"), Space{}, str("[p."), Space{}, str("3]"), str(hebrew)}),
      para({Code{{}, "@a"}, str("[" + hebrew + "]")}),
      para({str("see"), Space{}, str("[@a,"), Space{}, str(hebrew + "]")}),
      para({Emph{{str("@b")}}, Note{{para({Strong{{str("[@c; @d]")}}})}}}),
      Header{1, {}, {Link{{}, {str("@e [" + hebrew + "]")}, {"u", ""}}}},
      BulletList{{{Plain{{str("x@y")}}}, {Plain{{str("[-@z]")}}}}},
      BlockQuote{{para({Strikeout{{str("@hidden")}}})}},
  };
  for (const Block& block : rows) {
    Blocks processed{block};
    citer::parse::process_citations(processed);
    AstCounts expected;
    expected.observe_blocks(processed);
    AstCounts counted;
    counted.observe_top_level(block);
    EXPECT_TRUE(counted == expected) << &block - rows;
  }
}

TEST(RecordPandoc, CountsRightToLeftCharactersInTextCodeAndRawInlinesOnly) {
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xD7\x99";  // five letters
  record({para({str(hebrew + "ab")}),
          para({Code{{}, "\xD8\xA7"}, RawInline{"tex", "\xEF\xB9\xB0"}}), CodeBlock{{}, hebrew},
          para({Math{MathType::InlineMath, hebrew}})});
  EXPECT_EQ(count_of("c_rtl"), 7u);
}

TEST(CountRtl, CoversTheRangeBoundaries) {
  struct Row {
    const char* text;
    std::uint64_t expected;
  };
  const Row rows[] = {
      {"\xD6\x8F", 0},          // U+058F
      {"\xD6\x90", 1},          // U+0590
      {"\xE0\xA3\xBF", 1},      // U+08FF
      {"\xE0\xA4\x80", 0},      // U+0900
      {"\xEF\xAC\x9C", 0},      // U+FB1C
      {"\xEF\xAC\x9D", 1},      // U+FB1D
      {"\xEF\xB7\xBF", 1},      // U+FDFF
      {"\xEF\xB8\x80", 0},      // U+FE00
      {"\xEF\xB9\xB0", 1},      // U+FE70
      {"\xEF\xBB\xBF", 1},      // U+FEFF
      {"\xEF\xBC\x80", 0},      // U+FF00
      {"\xD7\x90\xFF\xD7", 1},  // broken bytes count as nothing
  };
  for (const Row& row : rows) EXPECT_EQ(count_rtl(row.text), row.expected) << row.text;
}

// ASCII is passed over eight bytes at a time: a right-to-left letter is
// found at every offset from a word's boundary, and two letters apart count
// twice, whatever ASCII stands around them.
TEST(CountRtl, FindsLettersAtEveryOffsetOfAsciiStretches) {
  const std::string alef = "\xD7\x90";
  for (std::size_t before = 0; before <= 17; ++before) {
    for (std::size_t after : {0, 1, 7, 8, 9}) {
      const std::string ascii(before + after, 'a');
      const std::string one = std::string(before, 'a') + alef + std::string(after, 'a');
      const std::string two = one + std::string(before, 'b') + alef;
      EXPECT_EQ(count_rtl(ascii), 0u) << before << " " << after;
      EXPECT_FALSE(unicode_text::has_rtl(ascii)) << before << " " << after;
      EXPECT_EQ(count_rtl(one), 1u) << before << " " << after;
      EXPECT_TRUE(unicode_text::has_rtl(one)) << before << " " << after;
      EXPECT_EQ(count_rtl(two), 2u) << before << " " << after;
    }
  }
}

TEST(RecordPandoc, CountsMermaidBlocksByTheirFirstClass) {
  const std::string code = "---\ntitle: x\n---\n%% comment\nsequenceDiagram\n  A->>B: hi";
  record({mermaid("Mermaid", code)});
  EXPECT_EQ(count_of("b_code"), 1u);
  EXPECT_EQ(count_of("b_mermaid"), 1u);
  EXPECT_EQ(count_of("b_mermaid_sequence"), 1u);

  record({CodeBlock{Attr{"", {"diagram", "mermaid"}, {}}, code}});
  EXPECT_EQ(count_of("b_code"), 1u);
  EXPECT_EQ(count_of("b_mermaid"), 0u);
  EXPECT_EQ(telemetry::analysis().find("b_mermaid_sequence"), nullptr);

  record({mermaid("mermaid", "pie"), mermaid("MERMAID", "pie title x"), mermaid("mermaid", "")});
  EXPECT_EQ(count_of("b_mermaid"), 3u);
  EXPECT_EQ(count_of("b_mermaid_pie"), 2u);
  EXPECT_EQ(count_of("b_mermaid_unknown"), 1u);
}

TEST(MermaidKind, ReadsTheFirstWordOfTheDecidingLine) {
  struct Row {
    const char* code;
    const char* kind;
  };
  const Row rows[] = {
      {"graph TD", "flowchart"},
      {"graph LR;", "flowchart"},
      {"graph;A-->B", "flowchart"},
      {"  flowchart TB\n", "flowchart"},
      {"\r\n\n%% note\r\nclassDiagram-v2\r\n", "class"},
      {"stateDiagram", "state"},
      {"erDiagram", "er"},
      {"journey", "journey"},
      {"gantt", "gantt"},
      {"quadrantChart", "quadrant"},
      {"requirementDiagram", "requirement"},
      {"requirement-diagram", "requirement"},
      {"requirement", "requirement"},
      {"gitGraph", "gitgraph"},
      {"mindmap", "mindmap"},
      {"timeline", "timeline"},
      {"zenuml", "zenuml"},
      {"sankey-beta", "sankey"},
      {"xychart-beta", "xychart"},
      {"block-beta", "block"},
      {"packet-beta", "packet"},
      {"kanban", "kanban"},
      {"architecture-beta", "architecture"},
      {"radar-beta", "radar"},
      {"treemap", "treemap"},
      {"info", "info"},
      {"C4Context", "c4"},
      {"c4", "c4"},
      {"c", "unknown"},
      {"block", "unknown"},
      {"treemap-beta", "unknown"},
      {"flowchart-v2", "unknown"},
      {"", "unknown"},
      {"\n  \n", "unknown"},
      {"---\ngraph TD", "unknown"},  // front matter never closed
      {"---\n---\n%%x\n%%y\npie", "pie"},
      {";graph", "unknown"},                        // empty first word
      {"\xE2\x80\x83gantt\xE2\x80\x83x", "gantt"},  // Unicode spaces around and after the word
      {"%% only comments", "unknown"},
      {"PIE", "pie"},
  };
  for (const Row& row : rows) EXPECT_EQ(mermaid_kind(row.code), row.kind) << row.code;
}

TEST(RecordPandocs, AddsTheCountsOfAllDocumentsAndStoresThemOnce) {
  Meta meta;
  meta.emplace("title", MetaString{"t"});
  std::vector<Pandoc> documents{
      Pandoc{meta, {para({str("a")}), mermaid("mermaid", "gantt")}},
      Pandoc{{}, {Header{1, {}, {}}, mermaid("mermaid", "gantt")}},
      Pandoc{meta, {}},
  };
  const telemetry::JobAnalysis job;
  record_pandocs(documents);
  EXPECT_EQ(count_of("b_blocks"), 4u);
  EXPECT_EQ(count_of("b_meta"), 2u);
  EXPECT_EQ(count_of("b_headings"), 1u);
  EXPECT_EQ(count_of("b_mermaid_gantt"), 2u);
  EXPECT_EQ(telemetry::analysis().size(), 17u);
}

TEST(AstCountsRecord, KindsAreTheFirstToBeLostWhenTheMapFills) {
  const telemetry::JobAnalysis job;
  for (int i = 0; i < 34; ++i) telemetry::record_analysis_number("x" + std::to_string(i), 1);
  AstCounts counts;
  counts.mermaid_kinds["pie"] = 1;
  counts.record();
  EXPECT_EQ(telemetry::analysis().size(), 50u);
  EXPECT_NE(telemetry::analysis().find("b_mermaid"), nullptr);
  EXPECT_EQ(telemetry::analysis().find("b_mermaid_pie"), nullptr);
}

}  // namespace
}  // namespace mirvel::analysis
