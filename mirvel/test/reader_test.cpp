// DOCX models as Pandoc documents: paragraph roles, lists, tables, code,
// front matter, heading ids and internal links, and the image list.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "ast_build.hpp"
#include "ast_show.hpp"
#include "mirvel/inline_text.hpp"
#include "mirvel/reader/headings.hpp"
#include "reader_model.hpp"

namespace {

using namespace ast_build;
using namespace reader_model;
using mirvel::test::show;

std::string blocks_of(Docx docx) {
  return show(read_model(std::move(docx), {.convert_math = false}).blocks);
}

// A document with the role styles and the lists 11 (ordered), 12 (bullet),
// 13 (task and marker-less levels), 15 (levels defined twice, out of order):
// a written package has built-in lists 1 and 2 of its own.
Docx styled(std::vector<Paragraph> body) {
  Docx docx = with_body(std::move(body));
  for (const auto& [id, name] :
       std::vector<std::pair<std::string, std::string>>{{"H1", "heading 1"},
                                                        {"H2", "Heading 2"},
                                                        {"H7", "heading 7"},
                                                        {"Q", "Quote"},
                                                        {"BT", "Block Text"},
                                                        {"MQ", "My Quote"},
                                                        {"M", "Metadata"},
                                                        {"R", "Raw HTML"},
                                                        {"SC", "Source Code"},
                                                        {"SCL", "Source Code Language"},
                                                        {"T", "Title"}}) {
    docx.styles().styles.push_back(style(id, name));
  }
  add_list(docx, 11, {level(0, "decimal", "%1."), level(1, "decimal", "%2.")});
  add_list(docx, 12,
           {level(0, "bullet", "\u2022"), level(1, "bullet", "o"), level(2, "bullet", "-")});
  add_list(docx, 13, {level(0, "bullet", ""), level(1, "bullet", " ")});
  add_list(docx, 15,
           {level(1, "bullet", "\u2022"), level(0, "decimal", "%1."), level(1, "decimal", "%2."),
            level(0, "bullet", "\u2022")});
  return docx;
}

TEST(ReaderParagraphs, StyleNamesGiveRoles) {
  struct Case {
    Paragraph paragraph;
    Block expected;
  };
  std::vector<Case> cases;
  cases.push_back({text_paragraph("Title", "H2"), header(2, {str("Title")})});
  cases.push_back({text_paragraph("said", "Q"), quote({para("said")})});
  cases.push_back({numbered(text_paragraph("said", "BT"), 11, 0), quote({para("said")})});
  cases.push_back({text_paragraph("mine", "MQ"), para("mine")});
  cases.push_back({text_paragraph("deep", "H7"), para("deep")});
  cases.push_back({text_paragraph("big", "T"), para("big")});
  cases.push_back({text_paragraph("a: 1", "M"), raw("latex", "---\na: 1\n---")});
  cases.push_back({text_paragraph("<br>", "R"), raw("html", "<br>")});
  cases.push_back({text_paragraph("x  = 1", "SC"), code_block("x  = 1")});
  cases.push_back({text_paragraph("", "SCL"), code_block("", {""})});
  cases.push_back({text_paragraph("none", "Unknown"), para("none")});
  for (Case& c : cases) {
    EXPECT_EQ(blocks_of(styled({std::move(c.paragraph)})), show(Blocks{c.expected}));
  }
}

TEST(ReaderParagraphs, NumberingDecidesListMembership) {
  struct Case {
    Paragraph paragraph;
    Block expected;
  };
  std::vector<Case> cases;
  cases.push_back({numbered(text_paragraph("one"), 11, 0), ordered(1, {{para("one")}})});
  cases.push_back({numbered(text_paragraph("dot"), 12, 0), bullets({{para("dot")}})});
  cases.push_back({numbered(text_paragraph("\u2610 buy milk"), 13, 0),
                   bullets({{para({str("\u2610"), space(), str("buy"), space(), str("milk")})}})});
  cases.push_back({numbered(text_paragraph("\u2612"), 13, 0), bullets({{para({str("\u2612")})}})});
  cases.push_back({numbered(text_paragraph("\u2610x"), 13, 0), para("\u2610x")});
  cases.push_back({numbered(text_paragraph("inside"), 13, 1), para("inside")});
  cases.push_back({numbered(text_paragraph("lost"), 77, 0), para("lost")});
  // The first definition of a level is the one that counts.
  cases.push_back({numbered(text_paragraph("first"), 15, 0), ordered(1, {{para("first")}})});
  cases.push_back({numbered(text_paragraph("first"), 15, 1), bullets({{para("first")}})});
  // Levels beyond those defined leave the paragraph plain.
  cases.push_back({numbered(text_paragraph("deep"), 11, 10000), para("deep")});
  for (Case& c : cases) {
    EXPECT_EQ(blocks_of(styled({std::move(c.paragraph)})), show(Blocks{c.expected}));
  }
}

TEST(ReaderLists, NestingFollowsLevelsAndKinds) {
  const Docx docx =
      styled({numbered(text_paragraph("a"), 12, 0), numbered(text_paragraph("b"), 12, 2),
              numbered(text_paragraph("c"), 11, 0), numbered(text_paragraph("d"), 77, 0),
              [] {
                Paragraph p = text_paragraph("e");
                p.property.indent = el::indent::Indent{720, {}, {}, {}};
                return p;
              }(),
              text_paragraph("f")});
  EXPECT_EQ(blocks_of(docx),
            show(Blocks{bullets({{para("a"), bullets({{para("b")}})}}),
                        ordered(1, {{para("c"), para("d"), para("e")}}), para("f")}));
}

TEST(ReaderLists, InterruptedOrderedListsContinueTheirNumbers) {
  const Docx docx =
      styled({numbered(text_paragraph("1"), 11, 0), numbered(text_paragraph("2"), 11, 0),
              text_paragraph("between"), numbered(text_paragraph("3"), 11, 0)});
  EXPECT_EQ(blocks_of(docx), show(Blocks{ordered(1, {{para("1")}, {para("2")}}), para("between"),
                                         ordered(3, {{para("3")}})}));
}

// Items of one level side by side whose numbering instances differ are one
// list, unless the later instance restarts the numbers: then it is a list of
// its own, as Word shows it, and keeps its start (the writer gives each list
// an instance of its own that restarts its level).
TEST(ReaderLists, AnInstanceThatRestartsTheNumbersStartsAListOfItsOwn) {
  const auto restarting = [](std::uint64_t num_id, std::uint64_t of, std::uint64_t level,
                             std::uint64_t start) {
    el::numbering::Numbering instance(num_id, of + 100);
    instance.level_overrides.push_back({level, start});
    return instance;
  };
  Docx docx = styled({numbered(text_paragraph("a"), 11, 0), numbered(text_paragraph("b"), 21, 0),
                      numbered(text_paragraph("c"), 22, 0), numbered(text_paragraph("d"), 12, 0),
                      numbered(text_paragraph("e"), 23, 0), numbered(text_paragraph("f"), 12, 1),
                      numbered(text_paragraph("g"), 24, 1)});
  docx.numberings().numberings.emplace_back(21, 111);  // list 11's, without a restart
  docx.numberings().numberings.push_back(restarting(22, 11, 0, 3));
  docx.numberings().numberings.push_back(restarting(23, 12, 0, 1));
  docx.numberings().numberings.push_back(restarting(24, 12, 1, 1));
  EXPECT_EQ(blocks_of(std::move(docx)),
            show(Blocks{ordered(1, {{para("a")}, {para("b")}}), ordered(3, {{para("c")}}),
                        bullets({{para("d")}}),
                        bullets({{para("e"), bullets({{para("f")}}), bullets({{para("g")}})}})}));
}

TEST(ReaderLists, DeepLevelsNestNoDeeperThanNine) {
  Docx docx = styled({});
  std::vector<el::level::Level> levels;
  for (std::uint64_t i = 0; i < 10000; ++i) levels.push_back(level(i, "bullet", "*"));
  add_list(docx, 14, std::move(levels));
  for (std::uint64_t i = 0; i < 10000; ++i) {
    docx.document().children.emplace_back(numbered(text_paragraph("x"), 14, i));
  }
  const auto document = read_model(std::move(docx), {.convert_math = false});
  std::size_t depth = 0;
  const velmora::Block* block = &document.blocks.at(0);
  while (const auto* list = std::get_if<velmora::BulletList>(block)) {
    ++depth;
    block = &list->items.back().back();
  }
  EXPECT_EQ(depth, 9u);
}

TEST(ReaderAssembly, CodeFrontMatterRulesAndTables) {
  Paragraph ruled = text_paragraph("above");
  ruled.property.borders =
      el::paragraph_borders::ParagraphBorders().set(el::paragraph_borders::ParagraphBorder(
          el::paragraph_borders::ParagraphBorderPosition::Bottom));
  Docx docx = styled({text_paragraph("a: 1", "M"), text_paragraph("b: 2", "M"),
                      text_paragraph("diff", "SCL"), text_paragraph("a = 1", "SC"),
                      text_paragraph("b = 2", "SC"), ruled, text_paragraph("c: 3", "M")});
  el::table::Table table;
  el::table_row::TableRow row;
  for (const char* text : {"h1", "h2", "h3"}) {
    row.cells.push_back(el::table_cell::TableCell().add_paragraph(text_paragraph(text)));
  }
  table.rows.push_back(row);
  el::table_row::TableRow second;
  second.cells.push_back(
      el::table_cell::TableCell().add_paragraph(numbered(text_paragraph("in cell"), 11, 0)));
  table.rows.push_back(second);
  docx.document().children.emplace_back(table);
  docx.document().children.emplace_back(el::table::Table());

  velmora::Table expected{{},
                          std::vector(3, velmora::Alignment::AlignDefault),
                          std::vector(3, 0.0),
                          {{para("h1")}, {para("h2")}, {para("h3")}},
                          // A numbered paragraph in a cell keeps its list.
                          {{{velmora::OrderedList{{}, {{para("in cell")}}}}}}};
  EXPECT_EQ(blocks_of(std::move(docx)),
            show(Blocks{raw("latex", "---\na: 1\nb: 2\n---"), code_block("a = 1\nb = 2", {"diff"}),
                        para("above"), rule(), raw("yaml", "c: 3"), expected, velmora::Null{}}));
}

// Mend: a column whose cells' paragraphs all share one justification (left,
// center, right) is read with that alignment.
TEST(ReaderAssembly, TableColumnsTakeTheJustificationTheirCellsShare) {
  using ooxpack::types::alignment_type::AlignmentType;
  const auto justified = [](const char* text, std::optional<AlignmentType> jc) {
    Paragraph paragraph = text_paragraph(text);
    if (jc) paragraph.property = std::move(paragraph.property).align(*jc);
    return paragraph;
  };
  struct Column {
    std::vector<std::optional<AlignmentType>> header;  // one per paragraph of the cell
    std::vector<std::optional<AlignmentType>> body;
    velmora::Alignment expected;
  };
  const std::vector<Column> columns = {
      {{AlignmentType::Left}, {AlignmentType::Left}, velmora::Alignment::AlignLeft},
      {{AlignmentType::Center},
       {AlignmentType::Center, AlignmentType::Center},
       velmora::Alignment::AlignCenter},
      {{AlignmentType::Right}, {AlignmentType::Right}, velmora::Alignment::AlignRight},
      {{AlignmentType::Right}, {AlignmentType::Left}, velmora::Alignment::AlignDefault},
      {{AlignmentType::Center},
       {AlignmentType::Center, std::nullopt},
       velmora::Alignment::AlignDefault},
      {{AlignmentType::Both}, {AlignmentType::Both}, velmora::Alignment::AlignDefault},
      {{std::nullopt}, {std::nullopt}, velmora::Alignment::AlignDefault},
  };
  el::table::Table table;
  table.rows.resize(2);
  for (const Column& column : columns) {
    for (std::size_t r = 0; r < 2; ++r) {
      el::table_cell::TableCell cell;
      for (const auto& jc : r == 0 ? column.header : column.body) {
        cell = std::move(cell).add_paragraph(justified("t", jc));
      }
      table.rows[r].cells.push_back(std::move(cell));
    }
  }
  Docx docx = styled({});
  docx.document().children.emplace_back(table);
  const auto document = read_model(std::move(docx), {.convert_math = false});
  const auto& read = std::get<velmora::Table>(document.blocks.at(0));
  ASSERT_EQ(read.alignments->size(), columns.size());
  for (std::size_t column = 0; column < columns.size(); ++column) {
    EXPECT_EQ((*read.alignments)[column], columns[column].expected) << "column " << column;
  }
}

// Runs of empty paragraphs are held as counts while the body is read: each
// paragraph of a run still stands in the document, between code paragraphs
// it keeps them apart, and it ends an open list.
TEST(ReaderAssembly, EmptyParagraphsKeepTheirPlaces) {
  const Paragraph empty;
  const Docx docx =
      styled({empty, empty, text_paragraph("a", "SC"), empty, text_paragraph("b", "SC"),
              text_paragraph("c", "SC"), numbered(text_paragraph("x"), 11, 0), empty, empty, empty,
              numbered(text_paragraph("y"), 11, 0), empty});
  const velmora::Block nothing = velmora::Para{};
  EXPECT_EQ(blocks_of(docx), show(Blocks{nothing, nothing, code_block("a"), nothing,
                                         code_block("b\nc"), ordered(1, {{para("x")}}), nothing,
                                         nothing, nothing, ordered(2, {{para("y")}}), nothing}));
}

// The paragraph indented by `start` twips; with `alignment`, the vertical
// alignment of its characters, which "auto" makes the writer's quote mark.
Paragraph indented(Paragraph p, std::int32_t start, std::string alignment = "") {
  p.property.indent = el::indent::Indent{start, {}, {}, {}};
  if (!alignment.empty()) p.property.text_alignment = std::move(alignment);
  return p;
}

// Code, a heading or a list indented by whole quote steps opens a quote only
// with the writer's mark, so that the indented blocks of other documents stay
// where they are; quote paragraphs in a row are one quote.
TEST(ReaderQuotes, OnlyTheMarkOpensAQuoteAtABlockAndQuoteParagraphsJoin) {
  struct Case {
    const char* name;
    std::vector<Paragraph> body;
    Blocks expected;
  };
  const Case cases[] = {
      {"indented code", {indented(text_paragraph("x", "SC"), 480)}, {code_block("x")}},
      {"indented heading", {indented(text_paragraph("H", "H1"), 960)}, {header(1, {str("H")})}},
      {"code with the mark",
       {indented(text_paragraph("x", "SC"), 480, "auto")},
       {quote({code_block("x")})}},
      {"list item with the mark, two steps in",
       {indented(numbered(text_paragraph("one"), 11, 0), 960, "auto")},
       {quote({quote({ordered(1, {{para("one")}})})})}},
      {"the mark on part of a step",
       {indented(text_paragraph("x", "SC"), 500, "auto")},
       {code_block("x")}},
      {"another alignment", {indented(text_paragraph("x", "SC"), 480, "top")}, {code_block("x")}},
      {"quote paragraphs in a row",
       {text_paragraph("a", "Q"), text_paragraph("b", "BT")},
       {quote({para("a"), para("b")})}},
      {"quote paragraphs apart",
       {text_paragraph("a", "Q"), text_paragraph("between"), text_paragraph("b", "Q")},
       {quote({para("a")}), para("between"), quote({para("b")})}},
      {"a deeper quote paragraph without the mark",
       {indented(text_paragraph("a", "Q"), 480)},
       {quote({para("a")})}},
      {"a deeper quote paragraph with the mark",
       {indented(text_paragraph("a", "Q"), 480, "auto"), text_paragraph("b", "Q")},
       {quote({quote({para("a")}), para("b")})}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blocks_of(styled(c.body)), show(c.expected)) << c.name;
  }
}

TEST(ReaderAssembly, AnEmptyBodyGivesAnEmptyDocument) {
  const auto document = read_model(Docx(), {});
  EXPECT_TRUE(document.blocks.empty());
  EXPECT_TRUE(document.meta.empty());
  EXPECT_EQ(document.pandoc_api_version, (std::vector<std::uint32_t>{1, 20}));
}

TEST(ReaderHeadings, IdsComeFromTheText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, World!", "hello-world"},
      {"\u00DCber Gr\u00F6\u00DFe 2", "\u00FCber-gr\u00F6\u00DFe-2"},
      {"A + B & C", "a--b--c"},
      {"\u65E5\u672C\u8A9E", "\u65E5\u672C\u8A9E"},
      {"???", ""},
      {"  snake_case-x  ", "snake_case-x"},
  };
  for (const auto& [text, id] : cases) {
    EXPECT_EQ(mirvel::inline_text::get_heading_id(words(text)), id) << text;
  }
}

// The ids of a sequence of headings, each given the next id of its base or,
// for a name given outright ("=name"), taking that name, as a set of every
// id handed out tells them: what HeadingIds gives without keeping the
// numbered ones.
std::vector<std::string> ids_kept_one_by_one(const std::vector<std::string>& headings) {
  std::map<std::string, std::uint32_t> counts;
  std::set<std::string> taken;
  std::vector<std::string> ids;
  for (const std::string& heading : headings) {
    if (heading.starts_with('=')) {
      taken.insert(heading.substr(1));
      ids.push_back(heading.substr(1));
      continue;
    }
    std::string id = heading;
    const auto [count, first] = counts.try_emplace(heading, 0);
    if (!first || taken.contains(heading)) {
      std::uint32_t n = count->second;
      do {
        id = heading + "-" + std::to_string(++n);
      } while (taken.contains(id));
      count->second = n;
    }
    taken.insert(id);
    ids.push_back(id);
  }
  return ids;
}

// The ids HeadingIds gives the same sequence.
std::vector<std::string> ids_given(const std::vector<std::string>& headings) {
  mirvel::inline_text::HeadingIds ids;
  std::vector<std::string> given;
  for (const std::string& heading : headings) {
    if (heading.starts_with('=')) {
      ids.take(heading.substr(1));
      given.push_back(heading.substr(1));
    } else {
      given.push_back(ids.next(heading));
    }
  }
  return given;
}

// Every sequence of up to five headings over bases that end like numbered
// ids, and names given outright, gets the ids a set of all of them gives.
TEST(ReaderHeadings, NumberedIdsAreToldByTheirCountsAsByASetOfAll) {
  const std::vector<std::string> bases = {"a",    "a-1",  "a-2",    "a-1-1", "a-0",
                                          "a-01", "=a-2", "=a-1-1", "b"};
  std::vector<std::size_t> picks;
  std::size_t sequences = 0;
  const auto walk = [&](const auto& self, std::size_t length) -> void {
    std::vector<std::string> headings;
    for (std::size_t pick : picks) headings.push_back(bases[pick]);
    ASSERT_EQ(ids_given(headings), ids_kept_one_by_one(headings))
        << testing::PrintToString(headings);
    ++sequences;
    if (length == 5) return;
    for (std::size_t pick = 0; pick < bases.size(); ++pick) {
      picks.push_back(pick);
      self(self, length + 1);
      picks.pop_back();
    }
  };
  walk(walk, 0);
  EXPECT_EQ(sequences, 66430u);  // 1 + 9 + 9^2 + ... + 9^5
}

// Sequences long enough that the ids' table grows many times, of bases
// that repeat, that look numbered, that are given outright and that are
// very long, get the ids a set of all of them gives.
TEST(ReaderHeadings, ManyIdsAreToldAsByASetOfAll) {
  std::mt19937 random(58);
  for (const std::size_t bases : {50u, 5'000u, 50'000u}) {
    std::vector<std::string> headings;
    for (int i = 0; i < 60'000; ++i) {
      std::string base = "heading-" + std::to_string(random() % bases);
      // Now and then one longer than the blocks the ids are packed in.
      if (random() % 1000 == 0) base = std::string(50'000 * (1 + random() % 3), 'h') + base;
      if (random() % 4 == 0) base += "-" + std::to_string(random() % 8);
      headings.push_back(random() % 16 == 0 ? "=" + base : base);
    }
    EXPECT_EQ(ids_given(headings), ids_kept_one_by_one(headings)) << bases << " bases";
  }
}

// Headings with bookmarks, and links to them before and after.
TEST(ReaderHeadings, LinksToHeadingBookmarksPointAtUniqueIds) {
  const auto heading = [](std::string_view text, std::string_view bookmark) {
    return paragraph({el::bookmark_start::BookmarkStart{std::string(bookmark), 1}, text_run(text)},
                     "H1");
  };
  const auto link_to = [](std::string_view anchor) {
    return paragraph({el::hyperlink::Hyperlink({text_run("go")}).anchor(anchor)});
  };
  Docx docx =
      styled({link_to("a"), heading("Intro", "a"), heading("Intro 1", "b"), heading("Intro", "c"),
              heading("Intro-1", "d"), link_to("b"), link_to("c"), link_to("d"), link_to("_Toc9")});
  el::footnote::Footnote note;
  note.id = 1;
  note.children.push_back(link_to("c"));
  docx.footnotes().footnotes.push_back(note);
  docx.document().children.emplace_back(paragraph({el::run::Run().add_footnote_reference(1)}));

  const auto link = [](std::string url) { return para({hyperlink({str("go")}, std::move(url))}); };
  // The note's paragraph opens with the space after its reference mark.
  EXPECT_EQ(
      blocks_of(std::move(docx)),
      show(Blocks{link("#intro"), header(1, {str("Intro")}), header(1, words("Intro 1")),
                  header(1, {str("Intro")}), header(1, {str("Intro-1")}), link("#intro-1"),
                  link("#intro-2"), link("#intro-1-1"), link("#_Toc9"),
                  para({ast_build::note({para({space(), hyperlink({str("go")}, "#intro-2")})})})}));
}

// Blocks are handed on while the body has no link into itself: a link that
// comes later, to a heading before or after it, is rewritten all the same,
// also inside a list that was open when the link came.
TEST(ReaderHeadings, LinksAfterHandedOnBlocksAreRewritten) {
  const auto heading = [](std::string_view text, std::string_view bookmark) {
    return paragraph({el::bookmark_start::BookmarkStart{std::string(bookmark), 1}, text_run(text)},
                     "H1");
  };
  const auto link_to = [](std::string_view anchor) {
    return paragraph({el::hyperlink::Hyperlink({text_run("go")}).anchor(anchor)});
  };
  const Docx docx = styled({heading("Intro", "a"), text_paragraph("plain"),
                            numbered(text_paragraph("one"), 12, 0), numbered(link_to("a"), 12, 0),
                            heading("End", "z"), link_to("z")});
  const auto link = [](std::string url) { return para({hyperlink({str("go")}, std::move(url))}); };
  EXPECT_EQ(blocks_of(docx), show(Blocks{header(1, {str("Intro")}), para("plain"),
                                         bullets({{para("one")}, {link("#intro")}}),
                                         header(1, {str("End")}), link("#end")}));
}

TEST(ReaderImages, TheListNamesPicturesWithoutWritingThem) {
  const auto picture = [](std::string_view bytes) {
    el::pic::Pic pic(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "png", 100, 100, "p");
    return paragraph({el::run::Run().add_drawing(el::drawing::Drawing().pic(pic))});
  };
  const auto images =
      images_of_model(with_body({picture("abc"), picture("abc")}),
                      {.media_dir = "/nonexistent-media-folder", .media_url = "media"});
  EXPECT_EQ(images, (std::vector<std::string>{"media/900150983cd24fb0d6963f7d28e17f72.png",
                                              "media/900150983cd24fb0d6963f7d28e17f72.png"}));
}

}  // namespace
