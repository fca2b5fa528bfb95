// "write" of Markdown text as the dispatcher runs it: parsed, counted and
// written in one pass, with the statistics of the whole document recorded.

#include "mirvel/pipeline.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mirvel/analysis.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/telemetry.hpp"
#include "velmora/error.hpp"

namespace mirvel::pipeline {
namespace {

constexpr std::string_view MARKDOWN =
    "# Title\n\nSee [@doe99] and $x$.\n\n- a\n- b\n\n```mermaid\ngraph TD\n```\n\n"
    "| a |\n|---|\n| \xD7\x90 |\n\nA note.^[With ![p](p.png).]\n";

// The analysis properties that recording the parsed document whole leaves.
telemetry::json::Object counts_of_whole_document() {
  telemetry::clear_analysis();
  analysis::record_pandoc(parse_markdown(MARKDOWN, false));
  return telemetry::take_analysis();
}

TEST(WriteMarkdown, RecordsTheStatisticsOfTheWholeDocument) {
  const telemetry::json::Object expected = counts_of_whole_document();
  ASSERT_FALSE(expected.empty());

  telemetry::clear_analysis();
  const Package package = write_markdown(MARKDOWN, false, {"", std::nullopt, false, std::nullopt});
  EXPECT_NE(package.document_spool->read().find("Title"), std::string::npos);
  telemetry::json::Object recorded = telemetry::take_analysis();
  // The writer adds its own counters (the missing picture) to the document's.
  for (const auto& [key, value] : expected) {
    const telemetry::json::Value* found = recorded.find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }

  // A template that cannot be read fails before any block is written.
  telemetry::clear_analysis();
  EXPECT_THROW(
      write_markdown(MARKDOWN, false, {"", "/nonexistent/template.docx", false, std::nullopt}),
      velmora::Failure);
  EXPECT_EQ(telemetry::take_analysis(), expected);
}

}  // namespace
}  // namespace mirvel::pipeline
