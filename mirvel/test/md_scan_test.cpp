#include "mirvel/md_scan.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mirvel/parser/pattern.hpp"
#include "work_count.hpp"

namespace {

// The matches of the expression over the whole text, one after the other:
// what the count over the lines that hold a box must agree with.
std::uint64_t whole_text_count(std::string_view text) {
  const mirvel::parser::pattern::Pattern pattern(
      std::string("(*LF)").append(mirvel::md_scan::TASK_LIST_RE));
  mirvel::parser::pattern::Scanner scanner(pattern, text);
  std::uint64_t count = 0;
  for (std::size_t start = 0; scanner.find(start); start = scanner.end()) ++count;
  return count;
}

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
      {"[", 0},
      {"- [x", 0},
      {"- [x]", 0},
      {"- [x] ", 1},
      {"[ ] - [ ] box before the marker\n", 0},
      {"plain\n- [ ] after a plain line\n[x] \n", 1},
      {"- [ ] a\n\n\n- [X]\tb", 2},
      {std::string_view("\0- [ ] behind a NUL\n- [ ] a\0b\n", 30), 1},
      {"- \xE2\x80\x83[ ] em space\n", 0},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mirvel::md_scan::count_task_items(row.text), row.expected) << row.text;
    EXPECT_EQ(mirvel::md_scan::count_task_items(row.text), whole_text_count(row.text)) << row.text;
  }
}

// Lines of many boxes, long lines (matched by machine code) and deep quotes
// count as the expression over the whole text counts them.
TEST(MdScan, CountsAsTheWholeTextScan) {
  const std::string long_tail(20000, 'x');
  const std::string texts[] = {
      std::string(5000, '[') + "[ ] [x] [X] ",
      "- [ ] " + long_tail + "\n" + long_tail + " - [ ] \n- [x] " + long_tail,
      std::string(3000, '>') + " - [ ] deep\n" + std::string(3000, ' ') + "* [x] far in\n",
      "1234567890) [ ] long number\n-\t\t[X]\t\n+ [ ]\n",
      "\xD9\xA1\xD9\xA2) [x] \n1\xD9\xA1. [ ] \n\xD9\xA1x. [ ] \n\xC3\xA9. [ ] \n- \xD9\xA1 [ ] \n",
      " > >\t> 12. [x] \n>- [ ] \n> > [ ] \n- - [ ] \n-  \t [ ] \n9.[ ] \n. [ ] \n",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(mirvel::md_scan::count_task_items(text), whole_text_count(text))
        << text.substr(0, 40);
  }
}

// Each line that holds a box is looked at once, however many boxes it holds
// and however long it is: the bytes looked at grow with the text.
TEST(MdScan, LargeTextIsScannedInLinearTime) {
  auto items = [](std::size_t k) {
    std::string text;
    for (std::size_t i = 0; i < 100000 * k; ++i) text += "- [ ] item\nplain line\n";
    return text;
  };
  auto boxes_on_one_line = [](std::size_t k) {
    std::string text = "text ";
    for (std::size_t i = 0; i < 100000 * k; ++i) text += "[ ] ";
    return text;
  };
  const std::function<std::string(std::size_t)> texts[] = {items, boxes_on_one_line};
  for (const auto& make : texts) {
    mirvel::md_scan::ScanWork small;
    mirvel::md_scan::ScanWork large;
    const std::string small_text = make(1);
    const std::string large_text = make(2);
    mirvel::md_scan::count_task_items(small_text, &small);
    mirvel::md_scan::count_task_items(large_text, &large);
    EXPECT_GT(small.line_bytes, 0u);
    EXPECT_LE(large.line_bytes, large_text.size());
    EXPECT_LT(work_count::ratio(large.line_bytes, small.line_bytes), work_count::LINEAR_BOUND);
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
