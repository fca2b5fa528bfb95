#pragma once

#include <cstdint>
#include <string_view>

namespace mirvel::md_scan {

// A task-list item at a line start: indentation, block-quote markers, a list
// marker, blanks, a box "[ ]", "[x]" or "[X]" and one blank. Digits are any
// Unicode decimal digits.
inline constexpr std::string_view TASK_LIST_RE =
    R"((?m)^[ \t]*(?:>[ \t]*)*(?:[-*+]|\d+[.)])[ \t]+\[[ xX]\][ \t])";

// The number of non-overlapping matches of TASK_LIST_RE in a UTF-8 text.
std::uint64_t count_task_items(std::string_view text);

}  // namespace mirvel::md_scan
