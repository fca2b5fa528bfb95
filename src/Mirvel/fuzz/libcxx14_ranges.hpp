#pragma once

// Force-included into the fuzz build's math table lookups: LLVM 14's libc++
// hides its unfinished ranges library and has no ranges::lower_bound. This
// fills in the one overload the lookups use (range, value, no comparator,
// projection); the fuzz build alone sees it.

#include <__config>
#undef _LIBCPP_HAS_NO_INCOMPLETE_RANGES

#include <algorithm>
#include <functional>
#include <ranges>

namespace std::ranges {

template <class Range, class Value, class Projection>
auto lower_bound(Range&& range, const Value& value, std::ranges::less, Projection projection) {
  return std::lower_bound(
      std::ranges::begin(range), std::ranges::end(range), value,
      [&](const auto& element, const Value& v) { return std::invoke(projection, element) < v; });
}

}  // namespace std::ranges
