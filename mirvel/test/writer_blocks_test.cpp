// Block conversion of the DOCX writer: paragraphs, code, raw blocks, headings,
// quotes, rules, tables and the right-to-left test.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "ast_build.hpp"
#include "mirvel/writer.hpp"
#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/inlines.hpp"
#include "mirvel/writer/lists.hpp"
#include "writer_support.hpp"

namespace mirvel::writer {
namespace {

using namespace ast_build;
using test::run_text;
using test::WriterFixture;
namespace el = ooxpack::documents::elements;
using el::paragraph::Paragraph;

const Paragraph& paragraph_of(const DocumentChild& child) {
  return std::get<Paragraph>(child);
}

std::string style_of(const DocumentChild& child) {
  return paragraph_of(child).property.style().value_or("");
}

// The texts of the paragraph's runs, a "|" for a line-break run.
std::string texts_of(const Paragraph& paragraph) {
  std::string text;
  for (const auto& child : test::built(paragraph.children)) {
    const auto& run = std::get<el::run::Run>(child);
    const bool line_break =
        !run.children.empty() && std::holds_alternative<el::br::Break>(run.children[0]);
    text += line_break ? "|" : "[" + run_text(run) + "]";
  }
  return text;
}

TEST(WriterBlocks, CodeBlocksGiveOneParagraphPerLine) {
  struct Case {
    velmora::Block block;
    std::vector<std::pair<std::string, std::string>> paragraphs;  // style, texts
  };
  const Case cases[] = {
      {code_block("a\n\nb\n\n", {"py", "extra"}),
       {{"SourceCodeLanguage", "[py]"},
        {"SourceCode", "[a]"},
        {"SourceCode", "[]"},
        {"SourceCode", "[b]"}}},
      {code_block(""), {{"SourceCode", "[]"}}},
      // The carriage return, which the package cannot hold, is dropped.
      {code_block("x\r\ny"), {{"SourceCode", "[x]"}, {"SourceCode", "[y]"}}},
      {raw("yaml", "k: 1\nv: 2"), {{"Metadata", "[k: 1]|[v: 2]"}}},
      {raw("html", "a\n"), {{"RawHTML", "[a]|[]"}}},
      {raw("latex", "\\x"), {}},
      {raw("HTML", "<b>"), {}},
  };
  for (const Case& c : cases) {
    WriterFixture fixture;
    const auto children = convert_block(c.block, fixture.context);
    ASSERT_EQ(children.size(), c.paragraphs.size()) << c.paragraphs.size();
    for (std::size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(style_of(children[i]), c.paragraphs[i].first) << i;
      EXPECT_EQ(texts_of(paragraph_of(children[i])), c.paragraphs[i].second) << i;
    }
  }
}

// The body's code blocks and lists are handed on a paragraph or an item at a
// time; inside a div the same blocks are converted whole. Both give the same
// children, numbering, task boxes, headings and quotes of items included.
TEST(WriterBlocks, ABodyCodeBlockOrListHandedOnAsItGoesGivesWhatItGivesWhole) {
  const velmora::Blocks blocks = {
      code_block("one\ntwo\n\nthree\n", {"py"}),
      quote({para("quoted")}),
      bullets({{plain(words("a"))},
               {plain(words("b")), bullets({{plain(words("inner"))}, {plain(words("inner 2"))}})}}),
      ordered(3, {{para("c"), code_block("x\ny")},
                  {header(2, words("Item heading"))},
                  {quote({para("item quote")})},
                  {bullets({{plain(words("opens"))}})},
                  {}}),
      bullets({{plain({str("\u2610"), space(), str("task")})},
               {plain({str("\u2612"), space(), str("done")})}}),
      code_block(""),
  };
  const auto body_of = [](velmora::Blocks content) {
    velmora::Pandoc document;
    document.blocks = std::move(content);
    return test::written_model(std::move(document), {.convert_math = false}).document().children;
  };
  velmora::Blocks wrapped;
  for (const velmora::Block& block : blocks) wrapped.push_back(velmora::Div{{}, {block}});
  const auto streamed = body_of(blocks);
  const auto whole = body_of(wrapped);
  ASSERT_EQ(streamed.size(), whole.size());
  EXPECT_GT(streamed.size(), 12u);
  for (std::size_t i = 0; i < streamed.size(); ++i) EXPECT_EQ(streamed[i], whole[i]) << i;
}

// A body written by one Writer, its tables given a row at a time, as the
// parser gives a top-level table, and gathered again as they come out.
std::vector<DocumentChild> written_with_tables_in_rows(const velmora::Blocks& blocks) {
  std::vector<DocumentChild> body;
  std::optional<el::table::Table> open;
  writer::PieceSinks pieces{.tables = {.open =
                                           [&open](const el::table::Table& table) {
                                             EXPECT_FALSE(open);
                                             EXPECT_TRUE(table.rows.empty());
                                             open = table;
                                           },
                                       .add =
                                           [&open](el::table_row::TableRow& row) {
                                             ASSERT_TRUE(open);
                                             open->rows.push_back(std::move(row));
                                           },
                                       .close =
                                           [&open, &body] {
                                             ASSERT_TRUE(open);
                                             body.emplace_back(std::move(*open));
                                             open.reset();
                                           }}};
  writer::Writer writer(
      {.convert_math = false}, {},
      [&body](DocumentChild& child) { body.push_back(std::move(child)); }, std::move(pieces));
  writer.start_document("");
  for (const velmora::Block& block : blocks) {
    const auto* source = std::get_if<velmora::Table>(&block);
    if (source == nullptr) {
      writer.add(block);
      continue;
    }
    velmora::Table head;
    head.alignments = *source->alignments;
    writer.open_table(head);
    writer.add_table_row(*source->header);
    for (const velmora::Row& row : *source->rows) writer.add_table_row(row);
    writer.close_table();
  }
  EXPECT_FALSE(open);
  std::move(writer).finish();
  return body;
}

// The rows' alignments, a table right after a table set apart by an empty
// paragraph, rows without cells and a table left without rows come out the
// same either way.
TEST(WriterBlocks, ATableGivenARowAtATimeIsWrittenAsTheTableGivenWhole) {
  velmora::Block aligned = table({cell("a"), cell("b")}, {{cell("1"), cell("2")}});
  *std::get<velmora::Table>(aligned).alignments = {velmora::Alignment::AlignRight,
                                                   velmora::Alignment::AlignCenter};
  const velmora::Row noted = {only(plain({str("noted"), note(only(para("in a cell")))}))};
  const velmora::Blocks blocks = {
      aligned,
      table({cell("right after")}, {{}, {cell("after an empty row")}}),
      table({}, {{}}),
      para("between"),
      table({cell("h")}, {noted}),
      quote({para("quoted")}),
      table({cell("after a quote")}, {}),
  };
  const auto whole =
      test::written_model(velmora::Pandoc{{}, blocks, {1, 20}}, {.convert_math = false})
          .document()
          .children;
  const auto in_rows = written_with_tables_in_rows(blocks);
  ASSERT_EQ(in_rows.size(), whole.size());
  EXPECT_GT(whole.size(), 6u);
  for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(in_rows[i], whole[i]) << i;
}

// The items of a list of a quote, every other one (the first among them) a
// block at a time, and the lists among those blocks so again, and the
// quotes among them a block at a time.
void give_quote_list_items(writer::Writer& writer, const velmora::Block& list) {
  writer.open_quote_list(test::head_of(list));
  bool in_blocks = true;
  for (const velmora::Blocks& item : writer::list_items(list)) {
    if (!in_blocks) {
      writer.add_quote_list_item(item);
    } else {
      writer.open_quote_list_item();
      for (const velmora::Block& block : item) {
        if (const auto* quote = std::get_if<velmora::BlockQuote>(&block)) {
          writer.open_quote_item_quote();
          for (const velmora::Block& inner : quote->content) writer.add_to_quote_item_quote(inner);
          writer.close_quote_item_quote();
        } else if (test::is_list(block)) {
          give_quote_list_items(writer, block);
        } else {
          writer.add_to_quote_list_item(block);
        }
      }
      writer.close_quote_list_item();
    }
    in_blocks = !in_blocks;
  }
  writer.close_quote_list();
}

// The body a writer gives of the blocks, its top-level quotes given a block
// at a time, the quotes among their blocks so too and their lists an item at
// a time, every other item a block at a time at every depth, as the parser
// gives them, and the notes it wrote.
std::pair<std::vector<DocumentChild>, ooxpack::documents::Docx> written_with_quotes_in_blocks(
    const velmora::Blocks& blocks) {
  std::vector<DocumentChild> body;
  writer::Writer writer({.convert_math = false}, {},
                        [&body](DocumentChild& child) { body.push_back(std::move(child)); });
  writer.start_document("");
  for (const velmora::Block& block : blocks) {
    const auto* quote = std::get_if<velmora::BlockQuote>(&block);
    if (quote == nullptr) {
      writer.add(block);
      continue;
    }
    writer.open_quote();
    for (const velmora::Block& inner : quote->content) {
      if (const auto* inner_quote = std::get_if<velmora::BlockQuote>(&inner)) {
        writer.open_inner_quote();
        for (const velmora::Block& quoted : inner_quote->content) writer.add_to_inner_quote(quoted);
        writer.close_inner_quote();
      } else if (test::is_list(inner)) {
        give_quote_list_items(writer, inner);
      } else {
        writer.add_to_quote(inner);
      }
    }
    writer.close_quote();
  }
  return {std::move(body), std::move(writer).finish()};
}

// The quote style and marks, a quote right after a quote marked as a new one
// (with the bookmark it takes among the headings', also where a list opens
// it), nested quotes, lists, tables, notes and an empty quote come out the
// same either way.
TEST(WriterBlocks, AQuoteGivenABlockAtATimeIsWrittenAsTheQuoteGivenWhole) {
  velmora::Blocks headed = {header(2, words("Quoted heading")), para("after it")};
  const velmora::Blocks blocks = {
      quote({para("first")}),
      quote(headed),
      quote({quote({para("nested")}), bullets({only(plain(words("an item")))}), code_block("x")}),
      quote({}),
      quote({para({str("noted"), note(only(para("in a quote")))})}),
      para("between"),
      quote({table({cell("a cell")}, {}), para("after the table")}),
      quote({header(1, words("Quoted heading"))}),
      quote({bullets({{header(3, words("Item heading"))},
                      {para({str("\xE2\x98\x92"), space(), str("done")})}}),
             para("after")}),
      quote({ordered(3, {{para("first of many blocks"), code_block("code"),
                          bullets({{para("deeper"),
                                    bullets({only(plain(words("deepest"))),
                                             {para("two"), para("blocks")}}),
                                    para("after the deepest")},
                                   only(plain(words("whole")))})},
                         only(plain(words("whole item"))),
                         {bullets({only(para({str("\xE2\x98\x90"), space(), str("a task")}))}),
                          para({str("noted"), note(only(para("deep in a quote")))})}}),
             para("after the list")}),
      quote({bullets({{quote({para("a quote opens the item"), para("two")}), para("after")},
                      only(plain(words("whole"))),
                      {para("then"),
                       bullets({{para("deeper"), quote({header(2, words("quoted")), code_block("c"),
                                                        quote({para("nested")})})}}),
                       quote({})}})}),
      quote({quote({para("a quote opens the quote"), quote({para("deeper")}), para("after")}),
             para("between"), quote({}),
             quote({header(2, words("quoted")), bullets({only(plain(words("a list")))}),
                    quote({para("after a quote")}), quote({para("and another")})})}),
      quote({quote({para("a quote after a quote opens it")})}),
  };
  const ooxpack::documents::Docx model =
      test::written_model(velmora::Pandoc{{}, blocks, {1, 20}}, {.convert_math = false});
  const auto [in_blocks, pieces_model] = written_with_quotes_in_blocks(blocks);
  const auto& expected = model.document().children;
  ASSERT_EQ(in_blocks.size(), expected.size());
  EXPECT_GT(expected.size(), 10u);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(in_blocks[i], expected[i]) << i;
  EXPECT_EQ(pieces_model.footnotes(), model.footnotes());
  EXPECT_EQ(pieces_model.numberings(), model.numberings());
}

TEST(WriterBlocks, HeadingsTakeTheirLevelsStyleAndADistinctBookmark) {
  WriterFixture fixture;
  velmora::Header intro{2, velmora::Attr{"intro", {}, {}}, words("Intro")};
  velmora::Header next{1, velmora::Attr{"next", {}, {}}, words("Next")};
  const auto first = convert_block(intro, fixture.context);
  const auto second = convert_block(next, fixture.context);
  const Paragraph& heading = paragraph_of(first.at(0));
  EXPECT_EQ(heading.property.style(), "Heading2");
  ASSERT_EQ(heading.children.size(), 3u);
  const auto& start = std::get<el::bookmark_start::BookmarkStart>(heading.children[0]);
  EXPECT_EQ(start.name, "intro");
  EXPECT_EQ(std::get<el::bookmark_end::BookmarkEnd>(heading.children[1]).id, start.id);
  const auto& other =
      std::get<el::bookmark_start::BookmarkStart>(paragraph_of(second.at(0)).children[0]);
  EXPECT_NE(other.id, start.id);

  EXPECT_EQ(style_of(convert_block(header(7, words("deep")), fixture.context).at(0)), "Normal");
}

// The bookmark name of the heading, or "" when it has none.
std::string bookmark_of(const DocumentChild& child) {
  const auto& children = paragraph_of(child).children;
  const auto* start =
      children.empty() ? nullptr : std::get_if<el::bookmark_start::BookmarkStart>(&children[0]);
  return start != nullptr ? start->name : "";
}

// Headings without an identifier are named by the id the reader makes from
// their text, unique within the write, so Markdown links to "#id" resolve.
TEST(WriterBlocks, HeadingsWithoutIdentifierGetBookmarksNamedByTheirText) {
  struct Case {
    velmora::Block heading;
    std::string bookmark;
  };
  Case cases[] = {
      {header(1, words("Hello, World!")), "hello-world"},
      {header(2, only(str("Use  two  spaces"))), "use-two-spaces"},
      {header(2, Inlines{str("Call"), space(), emph(only(code("f(x)")))}), "call-fx"},
      {header(1, words("Intro")), "intro"},
      {header(3, words("Intro")), "intro-1"},
      {header(3, words("Intro 1")), "intro-1-1"},
      {velmora::Header{2, velmora::Attr{"own", {}, {}}, words("Intro")}, "own"},
      {header(2, words("Own")), "own-1"},
      {header(2, words("???")), ""},
      {header(2, words("\u00DCber Gr\u00F6\u00DFe")), "\u00FCber-gr\u00F6\u00DFe"},
  };
  WriterFixture fixture;
  std::set<std::uint64_t> ids;
  for (const Case& c : cases) {
    const auto children = convert_block(c.heading, fixture.context);
    EXPECT_EQ(bookmark_of(children.at(0)), c.bookmark) << c.bookmark;
    if (!c.bookmark.empty()) {
      const auto& start =
          std::get<el::bookmark_start::BookmarkStart>(paragraph_of(children[0]).children[0]);
      EXPECT_TRUE(ids.insert(start.id).second) << c.bookmark;
    }
  }
}

TEST(WriterBlocks, RightToLeftTextMarksTheParagraph) {
  struct Case {
    velmora::Inlines inlines;
    bool rtl;
  };
  Case cases[] = {
      {words("plain latin"), false},
      {only(str("\u05E9\u05DC\u05D5\u05DD")), true},
      {only(emph(only(hyperlink(only(str("\u0645\u0631\u062D\u0628\u0627")), "x")))), true},
      {only(code("\uFB1D")), true},
      {only(note(only(para(only(str("\u05D0")))))), false},
      {only<velmora::Inline>(velmora::Span{{}, only(str("\u05D0"))}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inlines_have_rtl(c.inlines), c.rtl);
    WriterFixture fixture;
    const auto children = convert_block(para(c.inlines), fixture.context);
    EXPECT_EQ(paragraph_of(children.at(0)).property.bidi.value_or(false), c.rtl);
  }
}

std::string bytes_of(const ParagraphChildren& children) {
  std::string bytes;
  for (const auto& child : children) bytes += child.build();
  return bytes;
}

// A paragraph of mixed directions takes the direction of its first strong
// character; its runs keep their own: an English sentence with one Arabic
// word stays left to right, the Arabic run marked right to left.
TEST(WriterBlocks, AMixedParagraphTakesTheDirectionOfItsFirstStrongCharacter) {
  const std::string arabic = "\u0627\u0644\u0639\u0631\u0628\u064A\u0629";
  struct Case {
    std::string name;
    velmora::Inlines inlines;
    bool bidi;
  };
  const Case cases[] = {
      {"English, then one Arabic word",
       words("English first, then one Arabic word " + arabic + " and more English words after it."),
       false},
      {"a language list", words("English | " + arabic + " | Deutsch"), false},
      {"Arabic, then English", words(arabic + " then English"), true},
      {"digits and punctuation before Arabic", words("1. (42) - " + arabic + " English"), true},
      {"Arabic-Indic digits before English", words("\u0663\u0664 English " + arabic), false},
      {"Hebrew after Greek", words("\u03B1\u03B2 \u05E9\u05DC\u05D5\u05DD"), false},
      {"a no-break space before English", words("\uFEFFEnglish " + arabic), false},
      {"Arabic in emphasis first", {emph(only(str(arabic))), space(), str("English")}, true},
      {"English in a span first, which the scan does not reach",
       {velmora::Span{{}, only(str("English"))}, space(), str(arabic)},
       true},
      {"English in a formula first, which the scan does not reach",
       {velmora::Math{velmora::MathType::InlineMath, "x"}, space(), str(arabic)},
       true},
      {"only neutral characters and Arabic-Indic digits", words("12 \u0663 --"), false},
      // The marks are strong characters of their direction.
      {"a right-to-left mark before English", words("\u200F(English) words"), true},
      {"a left-to-right mark before Arabic", words("\u200E" + arabic + " " + arabic), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriterFixture fixture;
    const auto children = convert_block(para(c.inlines), fixture.context);
    const auto& paragraph = paragraph_of(children.at(0));
    EXPECT_EQ(paragraph.property.bidi.value_or(false), c.bidi);
    // Each run that holds right-to-left text says so, whatever the paragraph.
    const std::string bytes = bytes_of(paragraph.children);
    EXPECT_NE(bytes.find("<w:rtl />"), std::string::npos) << bytes;
  }
}

// A paragraph that its scan finds left-to-right converts its runs without
// scanning them again: they come out as the inlines alone give them, right
// to left where a span or a note inside a note, which the scan does not
// reach, holds such text.
TEST(WriterBlocks, RunsOfAParagraphAreRightToLeftAsTheirOwnText) {
  const velmora::Inline hebrew_span = velmora::Span{{}, only(str("\u05D0"))};
  velmora::Inlines span_among_words = words("latin");
  span_among_words.push_back(space());
  span_among_words.push_back(strong(only(hebrew_span)));
  struct Case {
    velmora::Inlines inlines;
    bool rtl_run;
  };
  const Case cases[] = {
      {words("plain latin"), false},
      {only(str("\u05E9\u05DC\u05D5\u05DD")), true},
      {span_among_words, true},
      {only(hyperlink(only(hebrew_span), "x")), true},
      {only(emph(only(code("\uFB1D")))), true},
      {only(str("\xFF\xFE invalid \xC3")), false},
      {only(str(std::string("nul\0byte", 8))), false},
  };
  for (const Case& c : cases) {
    WriterFixture paragraph_fixture;
    const auto children = convert_block(para(c.inlines), paragraph_fixture.context);
    const std::string bytes = bytes_of(paragraph_of(children.at(0)).children);
    EXPECT_EQ(bytes.find("<w:rtl />") != std::string::npos, c.rtl_run) << bytes;
    WriterFixture inlines_fixture;
    EXPECT_EQ(bytes, bytes_of(convert_inlines(c.inlines, inlines_fixture.context)));
  }

  WriterFixture fixture;
  const velmora::Inline inner_note = note(only(para(only(str("\u05D0")))));
  convert_block(para(only(note(only(para(only(inner_note)))))), fixture.context);
  ASSERT_EQ(fixture.context.footnotes.size(), 1u);
  const std::string note = fixture.context.footnotes[0].build();
  EXPECT_NE(note.find("<w:rtl />"), std::string::npos) << note;
}

// A display formula of a paragraph is written displayed (one m:oMathPara),
// alone or among words, so that it reads back as display math; an inline
// formula, and a display formula in a link's text, stay in the line.
TEST(WriterBlocks, DisplayFormulaOfAParagraphIsDisplayed) {
  const velmora::Inline display = velmora::Math{velmora::MathType::DisplayMath, "x^2"};
  struct Case {
    std::string name;
    velmora::Inlines inlines;
    bool displayed;
  };
  velmora::Inlines with_blanks = only(str(" "));
  with_blanks.push_back(display);
  with_blanks.push_back(space());
  velmora::Inlines among_words = words("see");
  among_words.push_back(space());
  among_words.push_back(display);
  velmora::Inlines words_after = only(display);
  words_after.push_back(space());
  words_after.push_back(str("after"));
  const Case cases[] = {{"alone", only(display), true},
                        {"between blanks", with_blanks, true},
                        {"among words", among_words, true},
                        {"words after", words_after, true},
                        {"inline", only(math("x^2")), false}};
  for (const Case& c : cases) {
    WriterFixture fixture;
    const auto children = convert_block(para(c.inlines), fixture.context);
    ASSERT_EQ(children.size(), 1u) << c.name;
    const auto& paragraph = std::get<Paragraph>(children[0]);
    const auto formula = std::find_if(
        paragraph.children.begin(), paragraph.children.end(),
        [](const auto& child) { return std::holds_alternative<el::math::Math>(child); });
    ASSERT_NE(formula, paragraph.children.end()) << c.name;
    const auto& math = std::get<el::math::Math>(*formula);
    EXPECT_EQ(math.display, c.displayed) << c.name;
    const std::string built = math.build();
    EXPECT_EQ(built.starts_with("<m:oMathPara>"), c.displayed) << c.name << built;
    EXPECT_NE(built.find("<m:oMath>"), std::string::npos) << c.name << built;
  }
}

// A quote's text takes the quote style; its code, headings, lists and inner
// quotes keep their kind, move in by the quote's indentation and carry the
// quote mark (the characters' vertical alignment "auto"), the text does not.
TEST(WriterBlocks, QuotesKeepTheKindOfTheirBlocksInsideTheirIndentation) {
  WriterFixture fixture;
  velmora::Blocks content;
  content.push_back(para("text"));
  content.push_back(header(1, words("Title")));
  content.push_back(code_block("x", {"c"}));
  content.push_back(ordered(1, {only(plain(words("item")))}));
  content.push_back(quote(only(para("inner"))));
  content.push_back(table({cell("a")}, {}));
  const auto children = convert_block(quote(std::move(content)), fixture.context);
  ASSERT_EQ(children.size(), 7u);
  struct Expected {
    std::string style;
    std::optional<std::int32_t> indent;
    std::optional<std::string> text_alignment;
  };
  const Expected expected[] = {{"Quote", std::nullopt, std::nullopt}, {"Heading1", 480, "auto"},
                               {"SourceCodeLanguage", 480, "auto"},   {"SourceCode", 480, "auto"},
                               {"ListParagraph", 480 + 480, "auto"},  {"Quote", 960, "auto"}};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(style_of(children[i]), expected[i].style) << i;
    const auto& property = paragraph_of(children[i]).property;
    EXPECT_EQ(property.indent ? property.indent->start : std::nullopt, expected[i].indent) << i;
    EXPECT_EQ(property.text_alignment ? std::optional(*property.text_alignment) : std::nullopt,
              expected[i].text_alignment)
        << i;
  }
  EXPECT_TRUE(paragraph_of(children[4]).property.numbering_property);
  EXPECT_TRUE(std::holds_alternative<el::table::Table>(children[6]));
}

TEST(WriterBlocks, RulesAreABottomBorderAndAnEmptyParagraph) {
  WriterFixture fixture;
  const auto children = convert_block(rule(), fixture.context);
  ASSERT_EQ(children.size(), 2u);
  const auto& borders = paragraph_of(children[0]).property.borders;
  ASSERT_TRUE(borders && borders->bottom);
  EXPECT_EQ(borders->bottom->size, 6u);
  EXPECT_FALSE(borders->top || borders->left || borders->right);
  EXPECT_EQ(paragraph_of(children[1]), Paragraph());
  EXPECT_TRUE(convert_block(velmora::Null{}, fixture.context).empty());
}

TEST(WriterBlocks, TablesPutTheHeaderFirstAndFillEmptyCells) {
  WriterFixture fixture;
  velmora::Cell nested;
  nested.push_back(table({cell("inner")}, {}));
  nested.push_back(plain(words("kept")));
  const auto children =
      convert_block(table({cell("h1"), {}}, {{cell("a"), cell("b")}, {nested}}), fixture.context);
  const auto& rows = std::get<el::table::Table>(children.at(0)).rows;
  ASSERT_EQ(rows.size(), 3u);
  ASSERT_EQ(rows[0].cells.size(), 2u);
  ASSERT_EQ(rows[0].cells[1].children.size(), 1u);
  EXPECT_EQ(std::get<Paragraph>(rows[0].cells[1].children[0]), Paragraph());
  ASSERT_EQ(rows[2].cells.at(0).children.size(), 1u);  // the inner table is dropped
  EXPECT_EQ(texts_of(std::get<Paragraph>(rows[2].cells[0].children[0])), "[kept]");

  // Rows without cells are left out; a table left without rows gives nothing.
  const auto headless = convert_block(table({}, {{cell("a")}, {}}), fixture.context);
  EXPECT_EQ(std::get<el::table::Table>(headless.at(0)).rows.size(), 1u);
  EXPECT_TRUE(convert_block(table({}, {}), fixture.context).empty());
}

// Mend: a column's alignment becomes the justification of its cells'
// paragraphs, which the reader takes back as the column's alignment.
TEST(WriterBlocks, TablesJustifyEachColumnsParagraphsByItsAlignment) {
  WriterFixture fixture;
  velmora::Cell two_paragraphs{para("x"), para("y")};
  velmora::Table source{{},
                        {velmora::Alignment::AlignLeft, velmora::Alignment::AlignCenter,
                         velmora::Alignment::AlignRight, velmora::Alignment::AlignDefault},
                        {},
                        {cell("a"), cell("b"), two_paragraphs, cell("d"), cell("beyond")},
                        {{cell("1"), {}, cell("3"), cell("4")}}};
  const auto children = convert_block(source, fixture.context);
  const auto& rows = std::get<el::table::Table>(children.at(0)).rows;
  const std::vector<std::string> expected = {"left", "center", "right", "", ""};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t column = 0; column < rows[r].cells.size(); ++column) {
      for (const auto& content : rows[r].cells[column].children) {
        EXPECT_EQ(std::get<Paragraph>(content).property.align().value_or(""), expected[column])
            << "row " << r << ", column " << column;
      }
    }
  }
  EXPECT_EQ(rows.at(0).cells.at(2).children.size(), 2u);
}

}  // namespace
}  // namespace mirvel::writer
