#include "mirvel/md_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "growth.hpp"

namespace {

TEST(MdScan, CountsTaskItems) {
  const struct {
    std::string_view text;
    std::uint64_t expected;
  } rows[] = {
      {"- [ ] open\n", 1},
      {"* [X] done\n", 1},
      {"1. [ ] first\n2) [x] second\n", 2},
      {"> - [ ] quoted\n", 1},
      {"> > - [ ] twice quoted\n", 1},
      {"\t- [ ] tab indented\n", 1},
      {"+\t[x]\tall tabs\n", 1},
      {"-[ ] no space after marker\n", 0},
      {"- [] no inner space\n", 0},
      {"- [ ]no space after box\n", 0},
      {"- [ ]", 0},
      {"text - [ ] not at line start\n", 0},
      {"- [ ] one [ ] line - [ ] counts once\n", 1},
      {"\xD9\xA1. [ ] Arabic-Indic digit\n", 1},
      {"- [ ] a\r\n- [x] b\r\n- c\r\n", 2},
      {"", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mirvel::md_scan::count_task_items(row.text), row.expected) << row.text;
  }
}

TEST(MdScan, LargeTextIsScannedInLinearTime) {
  auto items = [](std::size_t k) {
    std::string text;
    for (std::size_t i = 0; i < 100000 * k; ++i) text += "- [ ] item\nplain line\n";
    return text;
  };
  const auto ratio = growth::doubling_ratio(
      items, [](const std::string& text) { mirvel::md_scan::count_task_items(text); });
  if (ratio) {
    EXPECT_LT(*ratio, growth::LINEAR_BOUND);
  }
  EXPECT_EQ(mirvel::md_scan::count_task_items(items(2)), 200000u);
}

std::string repeated_items(std::size_t copies) {
  std::string text;
  for (std::size_t i = 0; i < copies; ++i) text += "- [ ] item\nplain line\n";
  return text;
}

// Short texts are matched by the interpreter, long ones (16 KB on) by the
// JIT-compiled expression: both count alike.
TEST(MdScan, ShortAndLongTextsCountAlike) {
  for (std::size_t copies : {1, 700, 800, 5000}) {
    EXPECT_EQ(mirvel::md_scan::count_task_items(repeated_items(copies)), copies)
        << copies << " copies";
  }
}

// Threads that meet the first long texts at once share one JIT compilation.
TEST(MdScan, ThreadsMeetingLongTextsAtOnceCountAlike) {
  std::vector<std::thread> threads;
  std::vector<std::uint64_t> counts(8);
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&counts, t] {
      counts[t] = mirvel::md_scan::count_task_items(repeated_items(1000 * (t + 1)));
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < counts.size(); ++t)
    EXPECT_EQ(counts[t], 1000 * (t + 1)) << "thread " << t;
}

TEST(MdScan, ThreadsShareTheCompiledExpression) {
  std::vector<std::thread> threads;
  std::vector<std::uint64_t> counts(8);
  for (std::size_t t = 0; t < counts.size(); ++t) {
    threads.emplace_back([&counts, t] {
      const std::string text(t + 1, 'x');
      std::string items;
      for (std::size_t i = 0; i <= t; ++i) items += "- [ ] " + text + "\n";
      counts[t] = mirvel::md_scan::count_task_items(items);
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < counts.size(); ++t) EXPECT_EQ(counts[t], t + 1) << "thread " << t;
}

}  // namespace
