// List conversion of the DOCX writer: list instances, levels, list paragraph
// style and the check boxes of task items.

#include <gtest/gtest.h>

#include "ast_build.hpp"
#include "mirvel/writer.hpp"
#include "mirvel/writer/lists.hpp"
#include "mirvel/writer/numbering.hpp"
#include "ooxpack/reader/numberings.hpp"
#include "writer_support.hpp"

namespace mirvel::writer {
namespace {

using namespace ast_build;
using test::head_of;
using test::is_list;
using test::run_text;
using test::WriterFixture;
namespace el = ooxpack::documents::elements;
using el::paragraph::Paragraph;

const std::string UNTICKED = "\u2610";
const std::string TICKED = "\u2612";

velmora::Blocks task(const std::string& box, std::string_view text) {
  velmora::Inlines inlines = only(str(box));
  inlines.push_back(space());
  for (velmora::Inline& word : words(text)) inlines.push_back(std::move(word));
  return only(plain(std::move(inlines)));
}

// The list of every paragraph and its level: the markers and start number of
// its list instance ("decimal5/0"), "1000/1" for a paragraph inside an item,
// "table" for a table. The instances the conversion made are taken from the
// fixture's list instances, as the numbering part written of them reads.
std::vector<std::string> numbering_of(const std::vector<DocumentChild>& children,
                                      WriterFixture& fixture) {
  ooxpack::documents::numberings::Numberings written;
  fixture.context.lists.add_to(written);
  const auto part = ooxpack::reader::numberings::from_xml(written.build());
  auto markers = [&part](std::uint64_t num_id) -> std::string {
    if (num_id == IN_ITEM) return "1000";
    for (const auto& instance : part.numberings) {
      if (instance.num_id != num_id) continue;
      for (const auto& definition : part.abstract_numberings) {
        if (definition.abstract_num_id != instance.abstract_num_id) continue;
        const auto& level = definition.levels.at(instance.level_overrides.at(0).ilvl);
        const std::string start = std::to_string(*instance.level_overrides[0].start_override);
        if (level.num_fmt == "decimal") return "decimal" + start;
        return level.lvl_text.empty() ? "task" : "bullet";
      }
    }
    return "unknown " + std::to_string(num_id);
  };
  std::vector<std::string> shown;
  for (const auto& child : children) {
    const auto* paragraph = std::get_if<Paragraph>(&child);
    if (paragraph == nullptr) {
      shown.push_back("table");
      continue;
    }
    const auto& numbering = paragraph->property.numbering_property;
    shown.push_back(numbering ? markers(*numbering->num_id) + "/" + std::to_string(*numbering->ilvl)
                              : "none");
  }
  return shown;
}

using Shown = std::vector<std::string>;

TEST(WriterLists, InstancesNameTheKindStartAndLevels) {
  struct Case {
    std::string name;
    velmora::Block list;
    Shown numbering;
  };
  velmora::Blocks two_paras = only(para("a"));
  two_paras.push_back(para("b"));
  velmora::Blocks with_code = only(code_block("x\ny", {"py"}));
  velmora::Blocks table_item = only(table({cell("t")}, {}));
  velmora::Blocks three_deep = only(plain(words("outer")));
  three_deep.push_back(bullets(only([] {
    velmora::Blocks middle = only(plain(words("middle")));
    velmora::Blocks innermost = only(plain(words("inner")));
    innermost.push_back(para("continued"));
    middle.push_back(ordered(1, only(std::move(innermost))));
    return middle;
  }())));
  Case cases[] = {
      {"ordered from 1",
       ordered(1, {only(plain(words("a"))), only(plain(words("b")))}),
       {"decimal1/0", "decimal1/0"}},
      {"ordered from 5", ordered(5, {only(plain(words("a")))}), {"decimal5/0"}},
      {"bullets", bullets({only(plain(words("a")))}), {"bullet/0"}},
      {"two paragraphs", bullets({two_paras}), {"bullet/0", "1000/0"}},
      {"code with a language", bullets({with_code}), {"bullet/0", "1000/0", "1000/0"}},
      {"table item", bullets({table_item}), {"table"}},
      {"empty item", bullets({{}}), {"bullet/0"}},
      {"three levels", bullets({three_deep}), {"bullet/0", "bullet/1", "decimal1/2", "1000/2"}},
      {"no items", bullets({}), {}},
  };
  for (Case& c : cases) {
    WriterFixture fixture;
    const auto children = convert_block(c.list, fixture.context);
    EXPECT_EQ(numbering_of(children, fixture), c.numbering) << c.name;
    EXPECT_EQ(fixture.context.list_depth, 0u) << c.name;
    if (!children.empty() && std::holds_alternative<Paragraph>(children[0])) {
      EXPECT_EQ(std::get<Paragraph>(children[0]).property.style(), "ListParagraph") << c.name;
    }
  }
}

// Headings inside an item stay headings: the first block keeps its heading
// style beside the item's marker, a later one is indented with the item.
TEST(WriterLists, HeadingsInsideItemsStayHeadings) {
  WriterFixture fixture;
  velmora::Blocks item = only(header(2, words("Step")));
  item.push_back(header(3, words("Detail")));
  const auto children = convert_block(ordered(1, {item}), fixture.context);
  EXPECT_EQ(numbering_of(children, fixture), (Shown{"decimal1/0", "1000/0"}));
  EXPECT_EQ(std::get<Paragraph>(children.at(0)).property.style(), "Heading2");
  EXPECT_EQ(std::get<Paragraph>(children.at(1)).property.style(), "Heading3");
}

TEST(WriterLists, TaskItemsStartWithCheckBoxes) {
  WriterFixture fixture;
  const auto children =
      convert_block(bullets({task(UNTICKED, "one"), task(TICKED, "two"), task(UNTICKED, "three")}),
                    fixture.context);
  EXPECT_EQ(numbering_of(children, fixture), (Shown{"task/0", "task/0", "task/0"}));
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& paragraph = std::get<Paragraph>(children[i]);
    const auto& box =
        std::get<el::structured_data_tag::StructuredDataTag>(paragraph.children.at(0));
    EXPECT_EQ(box.id, i + 1);
    EXPECT_EQ(box.check_box->checked, i == 1);
    EXPECT_EQ(run_text(box.children.at(0)), i == 1 ? TICKED : UNTICKED);
    EXPECT_EQ(box.children[0].run_property.run_fonts->cs(), "MS Gothic");
    EXPECT_EQ(run_text(std::get<el::run::Run>(test::built(paragraph.children).at(1))), " ");
  }
}

TEST(WriterLists, MarkedItemsOutsideTaskListsStillGetCheckBoxes) {
  WriterFixture fixture;
  const auto mixed =
      convert_block(bullets({task(TICKED, "done"), only(plain(words("plain")))}), fixture.context);
  EXPECT_EQ(numbering_of(mixed, fixture), (Shown{"bullet/0", "bullet/0"}));
  EXPECT_TRUE(std::holds_alternative<el::structured_data_tag::StructuredDataTag>(
      std::get<Paragraph>(mixed[0]).children.at(0)));

  velmora::Blocks outer = only(plain(words("outer")));
  outer.push_back(bullets({task(UNTICKED, "nested")}));
  const auto nested = convert_block(bullets({outer}), fixture.context);
  EXPECT_EQ(numbering_of(nested, fixture), (Shown{"bullet/0", "bullet/1"}));
  EXPECT_EQ(fixture.context.checkbox_id, 2u);
}

// How the lists of the top level are given to the writer: whole, an item at
// a time, an item's block at a time, that and the lists among an item's
// blocks an item at a time, or that at every depth, every other item of a
// list below the top level a block at a time, as the parser gives them.
enum class Given { Whole, ByItem, ByItemBlock, ByItemListItem, AtEveryDepth };

// The blocks of an open item given one at a time, the lists among them an
// item at a time and the quotes a block at a time unless `given` is
// ByItemBlock, and, AtEveryDepth, every other item of those lists (the first
// among them) given so again.
void give_item_blocks(Writer& writer, const velmora::Blocks& item, Given given) {
  for (const velmora::Block& block : item) {
    const auto* quote = std::get_if<velmora::BlockQuote>(&block);
    if (quote != nullptr && given != Given::ByItemBlock) {
      writer.open_item_quote();
      for (const velmora::Block& inner : quote->content) writer.add_to_item_quote(inner);
      writer.close_item_quote();
      continue;
    }
    if (given == Given::ByItemBlock || !is_list(block)) {
      writer.add_to_list_item(block);
      continue;
    }
    writer.open_item_list(head_of(block));
    bool in_blocks = given == Given::AtEveryDepth;
    for (const velmora::Blocks& inner_item : list_items(block)) {
      if (in_blocks) {
        writer.open_list_item();
        give_item_blocks(writer, inner_item, given);
        writer.close_list_item();
      } else {
        writer.add_item_list_item(inner_item);
      }
      in_blocks = !in_blocks && given == Given::AtEveryDepth;
    }
    writer.close_item_list();
  }
}

// A document's blocks written by one Writer, its lists given as `given`
// says: the body children and the model the write finishes with.
std::pair<std::vector<DocumentChild>, ooxpack::documents::Docx> written(
    const velmora::Blocks& blocks, Given given) {
  std::vector<DocumentChild> body;
  Writer writer({.convert_math = false}, {},
                [&body](DocumentChild& child) { body.push_back(std::move(child)); });
  writer.start_document("");
  for (const velmora::Block& block : blocks) {
    if (given == Given::Whole || !is_list(block)) {
      writer.add(block);
      continue;
    }
    writer.open_list(head_of(block));
    for (const velmora::Blocks& item : list_items(block)) {
      if (given == Given::ByItem) {
        writer.add_list_item(item);
        continue;
      }
      writer.open_list_item();
      give_item_blocks(writer, item, given);
      writer.close_list_item();
    }
    writer.close_list();
  }
  return {std::move(body), std::move(writer).finish()};
}

// The list instances and their kinds (a task list is known at its last
// item), the check boxes, the headings' bookmarks, the notes and what
// follows a list come out the same in every way.
TEST(WriterLists, AListGivenAnItemOrABlockAtATimeIsWrittenAsTheListGivenWhole) {
  velmora::Blocks nested_tasks = only(plain(words("outer")));
  nested_tasks.push_back(bullets({task(UNTICKED, "nested"), task(TICKED, "done")}));
  velmora::Blocks noted = only(plain({str("noted"), note(only(para("the note")))}));
  velmora::Blocks headed = only(header(2, words("Step")));
  headed.push_back(ordered(3, {only(plain(words("inner")))}));
  const velmora::Blocks blocks = {
      bullets({task(UNTICKED, "one"), task(TICKED, "two")}),
      bullets({task(TICKED, "done"), only(plain(words("plain")))}),
      ordered(5, {only(plain(words("five"))), headed, {}}),
      quote({para("quoted")}),
      bullets({nested_tasks, noted}),
      table({cell("t")}, {}),
      ordered(1, {only(bullets({only(plain(words("opens with a list")))}))}),
      bullets({{plain(words("a list after")), ordered(2, {only(plain(words("two"))), headed}),
                bullets({task(TICKED, "a task"), noted}), para("and after the lists")},
               {plain({str("\u2612"), space()}), bullets({only(plain(words("boxed list")))})}}),
      bullets({{plain(words("three deep")),
                bullets({{plain(words("two")), ordered(4, {headed, nested_tasks, noted, {}}),
                          para("after the third")},
                         {bullets({task(TICKED, "opens the item"), nested_tasks}),
                          code_block("then code")},
                         noted}),
                para("after the second")}}),
      quote({para("a quote before a list")}),
      bullets({{quote({header(1, words("opens the item")), para("quoted"),
                       bullets({only(plain(words("quoted list"))), headed}), noted.front()})},
               {plain(words("then")), quote({}), quote({para("after a quote"), code_block("c")})},
               {plain(words("deep")),
                bullets({{plain(words("two")), quote({para("deep quote"), quote({para("in")})}),
                          para("after it")}})},
               {plain({str("\u2612"), space()}), quote({para("boxed quote")})}}),
      bullets({task(UNTICKED, "last")}),
      ordered(1, {{}, only(code_block("first of two")), {raw("html", "<br>"), para("text")}}),
      para("after"),
  };
  const auto [whole_body, whole] = written(blocks, Given::Whole);
  EXPECT_GT(whole_body.size(), 12u);
  for (const Given given :
       {Given::ByItem, Given::ByItemBlock, Given::ByItemListItem, Given::AtEveryDepth}) {
    const auto [given_body, model] = written(blocks, given);
    ASSERT_EQ(given_body.size(), whole_body.size());
    for (std::size_t i = 0; i < whole_body.size(); ++i) {
      EXPECT_EQ(given_body[i], whole_body[i]) << i;
    }
    EXPECT_EQ(model.numberings(), whole.numberings());
    EXPECT_EQ(model.footnotes(), whole.footnotes());
  }
}

}  // namespace
}  // namespace mirvel::writer
