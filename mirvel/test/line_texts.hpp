#pragma once

// The texts a property test of the block parser walks: every text of three
// lines drawn from a set of line shapes, each line ended by "\n", then 3,000
// texts of 4 to 15 of them drawn at random with a fixed seed. Stops at the
// first fatal failure of `check`.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mirvel::test {

template <typename Check>
void for_each_text_of_lines(const std::vector<std::string>& lines, const Check& check) {
  for (const std::string& first : lines) {
    for (const std::string& second : lines) {
      for (const std::string& third : lines) {
        check(first + "\n" + second + "\n" + third + "\n");
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
  std::mt19937 random(20261218);
  for (int i = 0; i < 3000; ++i) {
    std::string markdown;
    const int count = 4 + static_cast<int>(random() % 12);
    for (int line = 0; line < count; ++line) markdown += lines[random() % lines.size()] + "\n";
    check(markdown);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace mirvel::test
