#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

#include "mirvel/citer/text_case.hpp"

namespace {

using mirvel::citer::text_case::collate;

struct Order {
  std::string_view a;
  std::string_view b;
  int sign;  // of collate(a, b)
};

// Rows where the root collation and byte order disagree, so a comparison that
// fell back to bytes fails them.
constexpr Order ORDERS[] = {
    {"apple", "Banana", -1},                 // letters before case
    {"\xc3\x89mile", "Fabre", -1},           // an accented capital sorts with its letter
    {"resume", "r\xc3\xa9sum\xc3\xa9", -1},  // accents count after the letters
    {"a", "A", -1},                          // lower case first when all else is equal
    {"Zeta", "alpha", 1},
    {"same", "same", 0},
};

int sign(int value) {
  return (value > 0) - (value < 0);
}

void expect_orders() {
  for (const Order& row : ORDERS) {
    EXPECT_EQ(sign(collate(row.a, row.b)), row.sign) << row.a << " / " << row.b;
    EXPECT_EQ(sign(collate(row.b, row.a)), -row.sign) << row.b << " / " << row.a;
  }
}

TEST(CiterCollation, FollowsTheRootCollationOrder) {
  expect_orders();
}

// Each thread opens its own collator from the library loaded on first use.
TEST(CiterCollation, AgreesAcrossThreads) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(expect_orders);
  for (auto& t : threads) t.join();
}

}  // namespace
