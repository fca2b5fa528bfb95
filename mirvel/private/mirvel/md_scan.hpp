#pragma once

#include <cstdint>
#include <string_view>

namespace mirvel::md_scan {

// A task-list item at a line start: indentation, block-quote markers, a list
// marker, blanks, a box "[ ]", "[x]" or "[X]" and one blank. Digits are any
// Unicode decimal digits.
inline constexpr std::string_view TASK_LIST_RE =
    R"((?m)^[ \t]*(?:>[ \t]*)*(?:[-*+]|\d+[.)])[ \t]+\[[ xX]\][ \t])";

// The bytes of the lines a count looked at, for tests of its growth: each
// line that holds a box is looked at once.
struct ScanWork {
  std::uint64_t line_bytes = 0;
};

// The number of non-overlapping matches of TASK_LIST_RE in a UTF-8 text.
std::uint64_t count_task_items(std::string_view text, ScanWork* work = nullptr);

}  // namespace mirvel::md_scan
