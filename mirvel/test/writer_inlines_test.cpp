// Inline conversion of the DOCX writer: runs and their formatting, links,
// notes and rendered citations.

#include <gtest/gtest.h>

#include <algorithm>

#include "ast_build.hpp"
#include "mirvel/writer/inlines.hpp"
#include "writer_support.hpp"

namespace mirvel::writer {
namespace {

using namespace ast_build;
using test::run_text;
using test::WriterFixture;
namespace el = ooxpack::documents::elements;
using el::hyperlink::Hyperlink;
using RunT = el::run::Run;

const RunT& run_of(const ParagraphChild& child) {
  return std::get<RunT>(child);
}

velmora::Inline cite(std::string key) {
  velmora::Citation citation;
  citation.citationId = std::move(key);
  return velmora::Cite{only(std::move(citation)), {}};
}

TEST(WriterInlines, EveryStrSpaceAndBreakIsItsOwnRun) {
  WriterFixture fixture;
  velmora::Inlines inlines = words("a b");
  inlines.push_back(soft_break());
  inlines.push_back(line_break());
  inlines.push_back(velmora::RawInline{"html", "<br>"});
  inlines.push_back(velmora::RawInline{"latex", "\\\\"});
  const auto written = convert_inlines(inlines, fixture.context);
  const auto children = test::built(written);
  ASSERT_EQ(children.size(), 6u);
  EXPECT_EQ(run_text(run_of(children[0])), "a");
  EXPECT_EQ(run_text(run_of(children[1])), " ");
  EXPECT_EQ(run_text(run_of(children[2])), "b");
  EXPECT_EQ(run_text(run_of(children[3])), " ");
  EXPECT_EQ(run_of(children[4]).children.at(0),
            el::run::RunChild(el::br::Break{el::br::BreakType::TextWrapping}));
  EXPECT_EQ(run_of(children[5]).run_property.style(), "RawHTMLChar");
  EXPECT_EQ(written.at(0).build().find("w:rtl"), std::string::npos);
}

// Formatting reaches the runs of its content, a link's text included.
TEST(WriterInlines, FormattingAccumulatesOnTheRunsOfItsContent) {
  WriterFixture fixture;
  const auto nested =
      test::built(convert_inlines(only(strong(only(emph(only(str("x")))))), fixture.context));
  const auto& property = run_of(nested.at(0)).run_property;
  EXPECT_TRUE(property.bold.value_or(false) && property.bold_cs &&
              property.italic.value_or(false) && property.italic_cs);

  const auto linked =
      test::built(convert_inlines(only(strong(only(hyperlink(words("l"), "u")))), fixture.context));
  const auto& linked_run = std::get<RunT>(std::get<Hyperlink>(linked.at(0)).children.at(0));
  EXPECT_TRUE(linked_run.run_property.bold.value_or(false) && linked_run.run_property.bold_cs);
  EXPECT_EQ(linked_run.run_property.style(), "Hyperlink");

  const auto struck = test::built(convert_inlines(only(strike(only(code("c")))), fixture.context));
  EXPECT_TRUE(run_of(struck.at(0)).run_property.strike.value_or(false));
  EXPECT_EQ(run_of(struck.at(0)).run_property.style(), "VerbatimChar");

  const auto hebrew = convert_inlines(only(str("\u05D0")), fixture.context);
  EXPECT_EQ(hebrew.at(0).build(),
            "<w:r><w:rPr><w:rtl /></w:rPr><w:t xml:space=\"preserve\">\u05D0</w:t></w:r>");
}

// Inlines without a mark of their own keep their content: scripts as raised
// and lowered runs, quotations in their marks, small capitals and spans as
// their runs.
TEST(WriterInlines, ScriptsQuotationsSpansAndSmallCapitalsKeepTheirContent) {
  struct Case {
    std::string name;
    velmora::Inline inline_;
    std::string texts;  // the runs' texts, each followed by its vertical alignment, if any
  };
  const std::vector<Case> cases = {
      {"superscript", velmora::Superscript{words("a b")}, "a^  ^ b^"},
      {"subscript", velmora::Subscript{only(str("2"))}, "2_"},
      {"double quotation", velmora::Quoted{velmora::QuoteType::DoubleQuote, only(str("q"))},
       "\u201C q \u201D"},
      {"single quotation", velmora::Quoted{velmora::QuoteType::SingleQuote, only(str("q"))},
       "\u2018 q \u2019"},
      {"small capitals", velmora::SmallCaps{only(str("c"))}, "c"},
      {"span", velmora::Span{velmora::Attr{"", {"x"}, {}}, words("s t")}, "s   t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriterFixture fixture;
    std::string texts;
    for (const auto& child : test::built(convert_inlines(only(c.inline_), fixture.context))) {
      const RunT& run = run_of(child);
      if (!texts.empty()) texts += ' ';
      texts += run_text(run);
      const auto& align = run.run_property.vert_align;
      if (align) texts += *align == "superscript" ? "^" : *align == "subscript" ? "_" : "?";
    }
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(WriterInlines, LinksAreInternalForAHashAndExternalOtherwise) {
  struct Case {
    std::string url;
    std::optional<std::string> anchor;
    std::optional<std::string> target;
  };
  const Case cases[] = {{"#intro", "intro", std::nullopt},
                        {"#", "", std::nullopt},
                        {"notes/a.md", std::nullopt, "notes/a.md"},
                        {"", std::nullopt, ""}};
  for (const Case& c : cases) {
    WriterFixture fixture;
    velmora::Inlines text = only(code("f"));
    text.push_back(math("{x"));  // not TeX that parses: its fallback run is a run too
    text.push_back(math("y"));
    const auto link = std::get<Hyperlink>(convert_link(text, {c.url, "title"}, fixture.context));
    EXPECT_EQ(link.anchor(), c.anchor) << c.url;
    EXPECT_EQ(link.target, c.target) << c.url;
    ASSERT_EQ(link.children.size(), 3u) << c.url;
    // A code span keeps its style; every other run takes the link's; a
    // formula that parses is the link's text after them.
    EXPECT_EQ(std::get<RunT>(link.children[0]).run_property.style(), "VerbatimChar");
    EXPECT_EQ(std::get<RunT>(link.children[1]).run_property.style(), "Hyperlink");
    const auto& formula = std::get<el::math::Math>(link.children[2]);
    EXPECT_FALSE(formula.display);
    EXPECT_NE(formula.text.find("<m:t>y</m:t>"), std::string::npos) << formula.text;
  }
}

// A note inside a note becomes its text in parentheses inside the outer
// note, at the place of its reference: word processors have no notes inside
// notes (LibreOffice stops laying out the body at such a reference).
TEST(WriterInlines, NotesAreNumberedInOrderAndANoteInANoteIsText) {
  WriterFixture fixture;
  velmora::Inlines inner_text = words("outer");
  velmora::Blocks inner_blocks = only(para(words("inner")));
  inner_blocks.push_back(para(only(emph(words("more")))));
  inner_text.push_back(note(std::move(inner_blocks)));
  velmora::Blocks outer;
  outer.push_back(table({cell("dropped")}, {}));
  outer.push_back(para(std::move(inner_text)));
  velmora::Inlines inlines = only(note(only(para("first"))));
  inlines.push_back(note(std::move(outer)));
  inlines.push_back(note(only(para("last"))));
  const auto children = test::built(convert_inlines(inlines, fixture.context));
  ASSERT_EQ(fixture.context.footnotes.size(), 3u);
  for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(fixture.context.footnotes[i].id, i + 1);
  ASSERT_EQ(fixture.context.footnotes[1].children.size(), 1u);  // the table is dropped
  std::string text;
  bool more_in_italics = false;
  for (const auto& child : test::built(fixture.context.footnotes[1].children[0].children)) {
    const auto& run = run_of(child);
    EXPECT_TRUE(std::none_of(run.children.begin(), run.children.end(), [](const auto& c) {
      return std::holds_alternative<el::footnote_reference::FootnoteReference>(c);
    }));
    text += run_text(run);
    if (run_text(run) == "more") more_in_italics = run.run_property.italic.value_or(false);
  }
  EXPECT_EQ(text, "outer (inner more)");
  EXPECT_TRUE(more_in_italics);
  const auto& reference = run_of(children.at(1));
  EXPECT_EQ(reference.run_property.style(), "FootnoteReference");
  EXPECT_EQ(reference.children.at(0),
            el::run::RunChild(el::footnote_reference::FootnoteReference{2}));
  EXPECT_FALSE(fixture.context.in_note);
}

TEST(WriterInlines, CitationsAreTakenInOrderAndSkippedOnesKeepTheirPlace) {
  WriterFixture fixture;
  for (const char* rendered : {"(A)", "(B)", "(C)"}) {
    fixture.context.citations.citations.push_back({RunT().add_text(rendered)});
  }
  velmora::Inlines inlines = only(cite("a"));
  // A citation inside an image description is not written, but has its
  // rendering: the next citation must not take it.
  inlines.push_back(image(only(cite("b")), "missing.png"));
  inlines.push_back(cite("c"));
  inlines.push_back(cite("d"));
  const auto children = test::built(convert_inlines(inlines, fixture.context));
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(run_text(run_of(children[0])), "(A)");
  EXPECT_EQ(run_text(run_of(children[2])), "(C)");
  EXPECT_EQ(fixture.context.citation_index, 4u);
}

}  // namespace
}  // namespace mirvel::writer
