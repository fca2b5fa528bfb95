#pragma once

// Sort keys and their order: empty keys last, numbers as numbers, texts by
// collation.

#include <string>
#include <vector>

namespace mirvel::citer::processor {

// Compares sort keys: empty keys last, numbers as numbers.
struct SortKey {
  std::string text;
  bool descending = false;
  bool numeric = false;
  long number = 0;
};

int compare_keys(const std::vector<SortKey>& a, const std::vector<SortKey>& b);

}  // namespace mirvel::citer::processor
