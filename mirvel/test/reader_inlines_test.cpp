// DOCX runs, hyperlinks, check boxes, notes and formulas as Pandoc inlines.
#include <gtest/gtest.h>

#include <algorithm>

#include "ast_build.hpp"
#include "ast_show.hpp"
#include "mirvel/inline_text.hpp"
#include "mirvel/reader/inlines.hpp"
#include "reader_model.hpp"
#include "reader_support.hpp"
#include "velmora/error.hpp"

namespace {

using namespace ast_build;
using namespace reader_model;
using mirvel::test::show;

// The inlines of the first block of the document made from the paragraph.
std::string first_block(Docx docx) {
  const auto document = read_model(std::move(docx), {.convert_math = false});
  if (document.blocks.empty()) return "no blocks";
  return show(Blocks{document.blocks.front()});
}

std::string paragraph_of(std::vector<el::paragraph::ParagraphChild> children) {
  return first_block(with_body({paragraph(std::move(children))}));
}

TEST(ReaderNormalize, SplitsTextIntoWordsAndSpaces) {
  struct Case {
    Inlines input;
    Inlines expected;
  };
  const std::vector<Case> cases = {
      {{str("a  b")}, {str("a"), space(), str("b")}},
      {{str(" a")}, {space(), str("a")}},
      {{str("a\tb\n")}, {str("a"), space(), str("b"), space()}},
      {{str("")}, {space()}},
      {{str("a "), str(" b")}, {str("a"), space(), str("b")}},
      {{str("Hel"), str("lo")}, {str("Hel"), str("lo")}},
      // A no-break space joins the words beside it.
      {{str("a\u00A0b")}, {str("a\u00A0b")}},
      {{str("a\u2003b")}, {str("a"), space(), str("b")}},
      // Formulas side by side stay apart: joined, "\sin" and "x" would be "\sinx".
      {{math("\\sin"), math("x")}, {math("\\sin"), math("x")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(mirvel::inline_text::normalize_inlines(c.input)), show(c.expected))
        << show(c.input);
  }
}

TEST(ReaderNormalize, PlainTextFlattensFormatting) {
  const Inlines inlines = {strong({str("a"), space()}), code("b"), line_break(),
                           hyperlink({str("c")}, "#x"), math("m"), note({})};
  EXPECT_EQ(mirvel::inline_text::plain_text(inlines), "a b\nc");
}

// Bold, italic and strike of a run in a paragraph whose style is bold: what
// the run turns on wraps it, what it switches off shows as plain text.
TEST(ReaderRuns, FormattingThatDiffersFromTheParagraphWraps) {
  struct Case {
    std::optional<bool> bold, italic, strike;
    bool paragraph_bold;
    Inlines expected;
  };
  const Inlines x = {str("x")};
  const std::vector<Case> cases = {
      {true, std::nullopt, std::nullopt, false, {strong(x)}},
      {true, std::nullopt, std::nullopt, true, x},
      {false, std::nullopt, std::nullopt, true, x},
      {false, false, false, true, x},
      {false, true, std::nullopt, true, {emph(x)}},
      {std::nullopt, true, std::nullopt, false, {emph(x)}},
      {true, true, std::nullopt, false, {strong({emph(x)})}},
      {true, true, true, false, {strong({emph({strike(x)})})}},
      {true, std::nullopt, true, false, {strong({strike(x)})}},
      {std::nullopt, std::nullopt, true, false, {strike(x)}},
  };
  for (const Case& c : cases) {
    Docx docx = with_body({text_paragraph("x", "P")});
    auto p = style("P", "Body");
    p.run_property.bold = c.paragraph_bold;
    docx.styles().styles.push_back(p);
    auto& run =
        std::get<el::run::Run>(std::get<Paragraph>(docx.document().children[0]).children[0]);
    run.run_property.bold = c.bold;
    run.run_property.italic = c.italic;
    run.run_property.strike = c.strike;
    EXPECT_EQ(first_block(std::move(docx)), show(Blocks{para(c.expected)}))
        << c.bold.value_or(false) << c.italic.value_or(false) << c.strike.value_or(false);
  }
}

TEST(ReaderRuns, CharacterStylesGiveTheirRoles) {
  struct Case {
    std::string name;
    Inline expected;
  };
  const std::vector<Case> cases = {
      {"Verbatim Char", code("a < b")},
      {"Inline Math", math("a < b")},
      {"Display Math", velmora::Math{velmora::MathType::DisplayMath, "a < b"}},
      {"Raw HTML Char", velmora::RawInline{"html", "a < b"}},
  };
  for (const Case& c : cases) {
    Docx docx = with_body({paragraph({text_run("a < b").style("C")})});
    docx.styles().styles.push_back(style("C", c.name, el::style::StyleType::Character));
    EXPECT_EQ(first_block(std::move(docx)), show(Blocks{para({c.expected})})) << c.name;
  }
  // A missing citation is its text, split into words with the paragraph.
  Docx docx = with_body({paragraph({text_run("[@key]").style("C"), text_run(" after")})});
  docx.styles().styles.push_back(style("C", "Missing Citation", el::style::StyleType::Character));
  EXPECT_EQ(first_block(std::move(docx)), show(Blocks{para(words("[@key] after"))}));
}

// A run hidden from web views, which the package writer never marks, comes
// from a package made by hand.
TEST(ReaderRuns, TabsBreaksAndHiddenRuns) {
  const std::string bytes = reader_support::zip(reader_support::minimal_entries(
      "<w:p><w:r><w:t>a</w:t><w:br w:type='page'/></w:r><w:r><w:t>b</w:t></w:r>"
      "<w:r><w:rPr><w:webHidden/></w:rPr><w:t>12</w:t></w:r></w:p>"));
  EXPECT_EQ(show(mirvel::pipeline::read_document(mirvel::pipeline::DocxSource::open(bytes),
                                                 {.convert_math = false})
                     .blocks),
            show(Blocks{para({str("a"), line_break(), str("b")})}));
  el::run::Run tabbed = text_run("a");
  tabbed.children.emplace_back(el::tab::Tab{});
  tabbed.children.emplace_back(el::text::Text{"b"});
  EXPECT_EQ(paragraph_of({tabbed}), show(Blocks{para({str("a"), space(), str("b")})}));
}

// Runs side by side that share a mark are one inside it, each keeping its
// other marks inside: Markdown then writes one delimiter pair less, and a
// word formatted in parts ("j" + italic "um" + bold italic "ped") reads
// back whole. What lies between two runs of a mark without it stays
// outside.
TEST(ReaderRuns, RunsThatShareAMarkJoinInsideIt) {
  const auto r = [](std::string_view properties, std::string_view text) {
    return "<w:r><w:rPr>" + std::string(properties) + "</w:rPr><w:t xml:space='preserve'>" +
           std::string(text) + "</w:t></w:r>";
  };
  const std::string b = "<w:b/>";
  const std::string i = "<w:i/>";
  const std::string s = "<w:strike/>";
  struct Case {
    std::string name;
    std::string body;
    Inlines expected;
  };
  const std::vector<Case> cases = {
      {"italic, then bold italic",
       r("", "j") + r(i, "um") + r(b + i, "ped"),
       {str("j"), emph({str("um"), strong({str("ped")})})}},
      {"bold italic, then italic",
       r(b + i, "a") + r(i, "b"),
       {emph({strong({str("a")}), str("b")})}},
      {"bold around bold italic",
       r(b, "a") + r(b + i, "b") + r(b, "c"),
       {strong({str("a"), emph({str("b")}), str("c")})}},
      {"struck, then struck bold",
       r(s, "a ") + r(b + s, "b"),
       {strike({str("a"), space(), strong({str("b")})})}},
      {"bold italic struck, then bold italic",
       r(b + i + s, "a") + r(b + i, "b"),
       {strong({emph({strike({str("a")}), str("b")})})}},
      {"a plain space between struck runs stays plain",
       r(s, "a") + r("", " ") + r(s, "b"),
       {strike({str("a")}), space(), strike({str("b")})}},
      {"a struck space between struck runs is struck",
       r(s, "a") + r(s + b, " ") + r(s, "b"),
       {strike({str("a"), strong({space()}), str("b")})}},
      // Spaces beside one marked inline go outside, as Markdown writes them,
      // and the inline nests its marks as one run does.
      {"a struck space before struck bold",
       r("", "a") + r(s, " ") + r(b + s, "x"),
       {str("a"), space(), strong({strike({str("x")})})}},
      {"italic spaces around bold italic",
       r(i, "a") + r("", " ") + r(i, " ") + r(b + i, "x") + r(i, " "),
       {emph({str("a")}), space(), strong({emph({str("x")})}), space()}},
      {"plain text between italic runs",
       r(i, "a") + r("", "b") + r(i, "c"),
       {emph({str("a")}), str("b"), emph({str("c")})}},
      {"italic and bold share nothing",
       r(i, "a") + r(b, "b"),
       {emph({str("a")}), strong({str("b")})}},
      {"inside a link",
       "<w:hyperlink w:anchor='x'>" + r(i, "um") + r(b + i, "ped") + "</w:hyperlink>",
       {emph({hyperlink({str("um"), strong({str("ped")})}, "#x")})}},
      {"a struck space at the start of a link goes before it",
       r("", "b") + "<w:hyperlink w:anchor='x'>" + r(s, " a") + r(s + b, "c ") + "</w:hyperlink>",
       {str("b"), space(), strike({hyperlink({str("a"), strong({str("c")})}, "#x")}), space()}},
      {"a break alone in italic in a link",
       "<w:hyperlink w:anchor='x'><w:r><w:rPr><w:i/></w:rPr><w:br/></w:r></w:hyperlink>" +
           r(i, "y"),
       {hyperlink({}, "#x"), emph({str("y")})}},
      {"a bold space between bold italic text and a bold link joins them",
       r(b + i, "a") + r(b, " ") + "<w:hyperlink w:anchor='x'>" + r(b, "c") + "</w:hyperlink>",
       {strong({emph({str("a")}), space(), hyperlink({str("c")}, "#x")})}},
      {"a bold space after bold italic text at the end of a link goes after it",
       "<w:hyperlink w:anchor='x'>" + r(b + i, "a") + r(b, " ") + "</w:hyperlink>" + r("", "c"),
       {strong({emph({hyperlink({str("a")}, "#x")})}), space(), str("c")}},
      {"a bold link beside bold text",
       "<w:hyperlink w:anchor='x'>" + r(b, "a") + "</w:hyperlink>" + r(b, " c"),
       {strong({hyperlink({str("a")}, "#x"), space(), str("c")})}},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        reader_support::zip(reader_support::minimal_entries("<w:p>" + c.body + "</w:p>"));
    EXPECT_EQ(show(mirvel::pipeline::read_document(mirvel::pipeline::DocxSource::open(bytes),
                                                   {.convert_math = false})
                       .blocks),
              show(Blocks{para(c.expected)}))
        << c.name;
  }
}

// A formula in a link is the link's text in its place, read as a
// paragraph's formula is (displayed from a display block, in bold text when
// its runs are bold) and joined with the link's runs beside it; formulas left
// out leave the rest of the text.
TEST(ReaderHyperlinks, FormulasAreTheLinkTextInTheirPlace) {
  const auto r = [](std::string_view properties, std::string_view text) {
    return "<w:r><w:rPr>" + std::string(properties) + "</w:rPr><w:t xml:space='preserve'>" +
           std::string(text) + "</w:t></w:r>";
  };
  const auto formula = [](std::string_view properties) {
    return "<m:oMath><m:r><w:rPr>" + std::string(properties) +
           "</w:rPr><m:t>y</m:t></m:r></m:oMath>";
  };
  const auto link = [](const std::string& text) {
    return "<w:hyperlink w:anchor='x'>" + text + "</w:hyperlink>";
  };
  const std::string b = "<w:b/>";
  struct Case {
    std::string name;
    std::string body;
    bool convert_math;
    Inlines expected;
  };
  const std::vector<Case> cases = {
      {"alone", link(formula("")), true, {hyperlink({math("y")}, "#x")}},
      {"between words",
       link(r("", "a ") + formula("") + r("", " b")),
       true,
       {hyperlink({str("a"), space(), math("y"), space(), str("b")}, "#x")}},
      {"a display block",
       link(r("", "a ") + "<m:oMathPara>" + formula("") + "</m:oMathPara>"),
       true,
       {hyperlink({str("a"), space(), display_math("y")}, "#x")}},
      {"bold in a bold link",
       link(r(b, "a ") + formula(b)),
       true,
       {strong({hyperlink({str("a"), space(), math("y")}, "#x")})}},
      {"bold alone", link(formula(b)), true, {strong({hyperlink({math("y")}, "#x")})}},
      {"bold in a plain link",
       link(r("", "a ") + formula(b)),
       true,
       {hyperlink({str("a"), space(), strong({math("y")})}, "#x")}},
      {"left out",
       link(r("", "a ") + formula("") + r("", " b")),
       false,
       {hyperlink({str("a"), space(), str("b")}, "#x")}},
  };
  for (const Case& c : cases) {
    const std::string bytes =
        reader_support::zip(reader_support::minimal_entries("<w:p>" + c.body + "</w:p>"));
    EXPECT_EQ(show(mirvel::pipeline::read_document(mirvel::pipeline::DocxSource::open(bytes),
                                                   {.convert_math = c.convert_math})
                       .blocks),
              show(Blocks{para(c.expected)}))
        << c.name;
  }
}

TEST(ReaderRuns, TrackedInsertionsAreReadAndDeletionsLeftOut) {
  el::run::Run deleted;
  deleted.children.emplace_back(el::delete_text::DeleteText{"gone"});
  EXPECT_EQ(paragraph_of({text_run("kept "), el::insert::Insert(text_run("added")),
                          el::delete_::Delete(deleted)}),
            show(Blocks{para({str("kept"), space(), str("added")})}));
}

TEST(ReaderHyperlinks, SpacesMoveOutsideAndAnchorsJoinTheUrl) {
  el::hyperlink::Hyperlink external({text_run(" link ")});
  external.target = "https://example.org/";
  EXPECT_EQ(
      paragraph_of({external}),
      show(Blocks{para({space(), hyperlink({str("link")}, "https://example.org/"), space()})}));
  auto anchored =
      el::hyperlink::Hyperlink({text_run("x").add_break(el::br::BreakType::TextWrapping)})
          .anchor("part");
  anchored.target = "https://example.org/";
  EXPECT_EQ(paragraph_of({anchored}),
            show(Blocks{para({hyperlink({str("x")}, "https://example.org/#part")})}));
}

// Formatting over a link's whole text goes around the link, as Markdown
// writes it; formatting of part of the text and code spans stay inside.
TEST(ReaderHyperlinks, FormattingOfTheWholeTextGoesAroundTheLink) {
  auto bold = [](std::string_view text) {
    el::run::Run run = text_run(text);
    run.run_property.bold = true;
    return run;
  };
  el::hyperlink::Hyperlink whole({bold("back"), bold(" top")});
  whole.target = "#top";
  EXPECT_EQ(paragraph_of({whole}),
            show(Blocks{para({strong({hyperlink({str("back"), space(), str("top")}, "#top")})})}));
  el::hyperlink::Hyperlink part({bold("a"), text_run(" b")});
  part.target = "u";
  EXPECT_EQ(paragraph_of({part}),
            show(Blocks{para({hyperlink({strong({str("a")}), space(), str("b")}, "u")})}));
  Docx docx = with_body({paragraph({el::hyperlink::Hyperlink({text_run("f").style("V")})})});
  docx.styles().styles.push_back(style("V", "Verbatim Char", el::style::StyleType::Character));
  std::get<el::hyperlink::Hyperlink>(
      std::get<el::paragraph::Paragraph>(docx.document().children[0]).children[0])
      .target = "u";
  EXPECT_EQ(first_block(std::move(docx)), show(Blocks{para({hyperlink({code("f")}, "u")})}));
}

TEST(ReaderCheckBoxes, ContentControlsGiveBallotBoxes) {
  el::structured_data_tag::StructuredDataTag checked;
  checked.check_box = el::structured_data_tag::CheckBox{true};
  el::structured_data_tag::StructuredDataTag plain;
  plain.children.push_back(text_run("inside"));
  EXPECT_EQ(paragraph_of({checked, plain}), show(Blocks{para({str("\u2612"), str("inside")})}));
}

TEST(ReaderNotes, NotesExpandOnceAndMissingNotesAreEmpty) {
  Docx docx = with_body({paragraph(
      {el::run::Run().add_footnote_reference(1), el::run::Run().add_footnote_reference(9)})});
  el::footnote::Footnote note;
  note.id = 1;
  // The note refers to itself: it is converted once, not again inside itself.
  note.children.push_back(
      paragraph({text_run("note text"), el::run::Run().add_footnote_reference(1)}));
  docx.footnotes().footnotes.push_back(note);
  // The note's paragraph opens with the space after its reference mark.
  EXPECT_EQ(first_block(std::move(docx)),
            show(Blocks{para({ast_build::note({para({space(), str("note"), space(), str("text"),
                                                     ast_build::note({})})}),
                              ast_build::note({})})}));
}

TEST(ReaderNotes, AChainOfNotesStaysShallow) {
  Docx docx = with_body({paragraph({el::run::Run().add_footnote_reference(1)})});
  for (std::uint64_t id = 1; id <= 10000; ++id) {
    el::footnote::Footnote note;
    note.id = id;
    note.children.push_back(paragraph({el::run::Run().add_footnote_reference(id + 1)}));
    docx.footnotes().footnotes.push_back(std::move(note));
  }
  const auto document = read_model(std::move(docx), {.convert_math = false});
  std::size_t depth = 0;
  const velmora::Blocks* blocks = &document.blocks;
  while (!blocks->empty()) {
    // A note's paragraph opens with the space after its reference mark.
    const auto& inlines = std::get<velmora::Para>(blocks->front()).content;
    const auto note = std::ranges::find_if(
        inlines, [](const velmora::Inline& i) { return std::holds_alternative<velmora::Note>(i); });
    if (note == inlines.end()) break;
    blocks = &std::get<velmora::Note>(*note).content;
    ++depth;
  }
  EXPECT_LE(depth, 17u);
}

TEST(ReaderMath, FormulasAreDroppedOnlyWhenConversionIsOff) {
  Docx docx = with_body({paragraph({text_run("a"), el::math::Math{"<m:r><m:t>x</m:t></m:r>"}})});
  EXPECT_EQ(first_block(docx), show(Blocks{para({str("a")})}));
  // With conversion on, the formula goes to the Office Math reader, whose
  // failure ends the conversion rather than losing the formula.
  try {
    const auto document = read_model(std::move(docx), {});
    ASSERT_EQ(document.blocks.size(), 1u);
    const auto& inlines = std::get<velmora::Para>(document.blocks[0]).content;
    ASSERT_EQ(inlines.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<velmora::Math>(inlines[1]));
  } catch (const velmora::Failure& failure) {
    EXPECT_TRUE(std::string_view(failure.what()).starts_with("Error parsing XML: "))
        << failure.what();
  }
}

}  // namespace
