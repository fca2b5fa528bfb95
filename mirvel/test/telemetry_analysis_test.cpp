// The per-thread analysis properties: truncation, capacity, increments, clearing.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>

#include "mirvel/c_interface.h"
#include "mirvel/telemetry.hpp"
#include "telemetry_fixture.hpp"

namespace mirvel::telemetry {
namespace {

std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

const json::Value& stored(std::string_view key) {
  const json::Value* found = analysis().find(key);
  EXPECT_NE(found, nullptr) << key;
  static const json::Value none;
  return found == nullptr ? none : *found;
}

TEST(TruncateChars, CountsCodePointsNotBytes) {
  struct Row {
    std::string text;
    std::size_t n;
    std::string expected;
  };
  const Row rows[] = {
      {"hello", 1024, "hello"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},  // three two-byte letters
      {"a\xF0\x9F\x98\x80"
       "b",
       2, "a\xF0\x9F\x98\x80"},
      {"abc", 0, ""},
      {"", 3, ""},
      {"abc", 3, "abc"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(truncate_chars(row.text, row.n), row.expected) << row.text << " n=" << row.n;
  }
}

TEST(AnalysisMap, TextsAreCutTo256Characters) {
  const JobAnalysis job;
  const std::string long_text = repeat("\xD7\x90", 300);  // 300 Hebrew letters, 600 bytes
  record_analysis("encoding", long_text);
  EXPECT_EQ(stored("encoding"), json::Value(repeat("\xD7\x90", 256)));
  record_analysis("encoding", "utf-8");
  EXPECT_EQ(stored("encoding"), json::Value(std::string("utf-8")));
}

TEST(AnalysisMap, HoldsFiftyKeysAndStillReplacesExistingOnes) {
  const JobAnalysis job;
  for (int i = 0; i < 50; ++i) record_analysis_number("k" + std::to_string(i), 1);
  record_analysis_number("k50", 1);
  record_analysis("k51", "x");
  increment_analysis("k52", 1);
  EXPECT_EQ(analysis().size(), 50u);
  EXPECT_EQ(analysis().find("k50"), nullptr);
  EXPECT_EQ(analysis().find("k51"), nullptr);
  EXPECT_EQ(analysis().find("k52"), nullptr);
  record_analysis_number("k7", 99);
  increment_analysis("k8", 4);
  EXPECT_EQ(stored("k7"), json::Value(std::uint64_t{99}));
  EXPECT_EQ(stored("k8"), json::Value(std::uint64_t{5}));
}

TEST(AnalysisMap, IncrementStartsFromZeroUnlessANumberIsStoredAndSaturates) {
  struct Row {
    const char* name;
    std::optional<std::uint64_t> number;
    std::optional<std::string> text;
    std::uint64_t amount;
    std::uint64_t expected;
  };
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const Row rows[] = {
      {"absent", std::nullopt, std::nullopt, 3, 3},
      {"text", std::nullopt, "x", 7, 7},
      {"number", 40, std::nullopt, 2, 42},
      {"saturates", max - 5, std::nullopt, 10, max},
      {"reaches max", max - 5, std::nullopt, 5, max},
      {"max plus zero", max, std::nullopt, 0, max},
  };
  for (const Row& row : rows) {
    const JobAnalysis job;
    if (row.number) record_analysis_number("key", *row.number);
    if (row.text) record_analysis("key", *row.text);
    increment_analysis("key", row.amount);
    EXPECT_EQ(stored("key"), json::Value(row.expected)) << row.name;
  }
  const JobAnalysis job;
  increment_analysis("once");
  EXPECT_EQ(stored("once"), json::Value(std::uint64_t{1}));
}

TEST(AnalysisMap, EachJobHasItsOwnMapOnItsOwnThread) {
  const JobAnalysis job;
  record_analysis_number("here", 1);
  std::size_t other_size = 99;
  std::thread([&] {
    const JobAnalysis other;
    record_analysis_number("there", 2);
    other_size = analysis().size();
  }).join();
  EXPECT_EQ(other_size, 1u);
  EXPECT_EQ(analysis().size(), 1u);
  EXPECT_EQ(analysis().find("there"), nullptr);
}

// A job starts with an empty map whatever the last one left, and what is recorded outside any job
// goes nowhere: a conversion run without a job of its own counts into no other job's map. A job's
// leftovers are the next event's until a later job ends; an inner job leaves the outer one current.
TEST(AnalysisMap, AJobNeverSeesTheCountsOfAnother) {
  {
    const JobAnalysis first;
    record_analysis_number("first", 1);
  }
  EXPECT_NE(analysis().find("first"), nullptr);
  record_analysis_number("outside", 1);
  EXPECT_EQ(analysis().find("outside"), nullptr);
  {
    const JobAnalysis second;
    EXPECT_TRUE(analysis().empty());
    record_analysis_number("second", 1);
    {
      const JobAnalysis inner;
      record_analysis_number("inner", 1);
    }
    EXPECT_EQ(analysis().find("inner"), nullptr);
    EXPECT_NE(analysis().find("second"), nullptr);
    record_analysis_number("second again", 1);
  }
  EXPECT_EQ(analysis().size(), 2u);
  EXPECT_EQ(take_analysis().find("first"), nullptr);
  EXPECT_TRUE(analysis().empty());
}

TEST(AnalysisMap, EachRunStartsEmptyAndKeepsWhatItRecordedBeforeFailing) {
  {
    const JobAnalysis earlier;
    record_analysis_number("left over", 1);
  }
  ASSERT_EQ(analysis().size(), 1u);
  const char* no_arguments[] = {"mirvel"};
  EXPECT_EQ(mirvel_run(no_arguments, 1), 1);
  EXPECT_TRUE(analysis().empty());

  testing::TempDir temp;
  const std::string input = (temp.path() / "in.md").string();
  testing::write_file(input, std::string("a\0b", 3));
  const std::string output = (temp.path() / "out.docx").string();
  const char* write_args[] = {"mirvel", "write", input.c_str(), output.c_str(),
                              temp.path().c_str()};
  EXPECT_EQ(mirvel_run(write_args, 5), 1);
  const json::Value* encoding = analysis().find("encoding");
  ASSERT_NE(encoding, nullptr);
  EXPECT_NE(encoding->get_if<std::string>(), nullptr);
  take_analysis();
}

}  // namespace
}  // namespace mirvel::telemetry
