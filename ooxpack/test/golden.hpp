#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// Compares `actual` with the golden file test/golden/<name>. With the
// environment variable OOXPACK_REGENERATE_GOLDEN set, the file is rewritten
// instead (review the diff before committing it).
inline void expect_golden(std::string_view name, const std::string& actual) {
  const std::string path = std::string(OOXPACK_TEST_DATA) + "/golden/" + std::string(name);
  if (std::getenv("OOXPACK_REGENERATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "differs from golden file " << name;
}
