#include "mirvel/task_marker.hpp"

#include <gtest/gtest.h>

#include "ast_show.hpp"

namespace {

using mirvel::TaskMarker;
using velmora::Blocks;
using velmora::Inlines;

TEST(TaskMarker, DetectsOnlyALoneBoxAsFirstInlineOfAPlainOrPara) {
  struct Row {
    const char* name;
    Blocks item;
    TaskMarker expected;
  };
  const Row rows[] = {
      {"unticked para",
       {velmora::Para{{velmora::Str{"☐"}, velmora::Space{}, velmora::Str{"a"}}}},
       TaskMarker::Unticked},
      {"ticked plain", {velmora::Plain{{velmora::Str{"☒"}}}}, TaskMarker::Ticked},
      {"empty item", {}, TaskMarker::None},
      {"no inlines", {velmora::Para{}}, TaskMarker::None},
      {"box with text in one Str", {velmora::Para{{velmora::Str{"☐a"}}}}, TaskMarker::None},
      {"other character", {velmora::Para{{velmora::Str{"x"}}}}, TaskMarker::None},
      {"empty Str", {velmora::Para{{velmora::Str{""}}}}, TaskMarker::None},
      {"box not first", {velmora::Para{{velmora::Space{}, velmora::Str{"☐"}}}}, TaskMarker::None},
      {"box in Emph", {velmora::Para{{velmora::Emph{{velmora::Str{"☐"}}}}}}, TaskMarker::None},
      {"code block first",
       {velmora::CodeBlock{{}, "☐"}, velmora::Para{{velmora::Str{"☐"}}}},
       TaskMarker::None},
      {"nested list first",
       {velmora::BulletList{{{velmora::Plain{{velmora::Str{"☒"}}}}}}},
       TaskMarker::None},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(mirvel::detect_task_marker(row.item), row.expected) << row.name;
  }
}

TEST(TaskMarker, StripsTheFirstInlineAndOptionallyTheSpace) {
  struct Row {
    const char* name;
    Blocks item;
    bool strip_space;
    Blocks expected;
  };
  const Blocks second{velmora::Para{{velmora::Str{"b"}}}};
  const Row rows[] = {
      {"keep space",
       {velmora::Para{{velmora::Str{"☐"}, velmora::Space{}, velmora::Str{"a"}}}, second[0]},
       false,
       {velmora::Para{{velmora::Space{}, velmora::Str{"a"}}}, second[0]}},
      {"strip space",
       {velmora::Plain{{velmora::Str{"☒"}, velmora::Space{}, velmora::Str{"a"}}}},
       true,
       {velmora::Plain{{velmora::Str{"a"}}}}},
      {"second inline not a space",
       {velmora::Para{{velmora::Str{"☐"}, velmora::Str{"a"}}}},
       true,
       {velmora::Para{{velmora::Str{"a"}}}}},
      {"only the marker", {velmora::Plain{{velmora::Str{"☐"}}}}, true, {velmora::Plain{}}},
      {"first block not Plain or Para",
       {velmora::CodeBlock{{}, "x"}, velmora::Para{{velmora::Str{"☐"}}}},
       true,
       {velmora::CodeBlock{{}, "x"}, velmora::Para{{velmora::Str{"☐"}}}}},
      {"empty", {}, true, {}},
  };
  for (const Row& row : rows) {
    Blocks stripped = mirvel::strip_task_first_inline(row.item, row.strip_space);
    EXPECT_EQ(stripped, row.expected) << row.name << ": " << mirvel::test::show(stripped);
  }
}

}  // namespace
