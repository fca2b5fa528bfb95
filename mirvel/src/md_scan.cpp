#include "mirvel/md_scan.hpp"

#include <algorithm>
#include <string>

#include "mirvel/parser/pattern.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::md_scan {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

using velmora::is_ascii_digit;

bool is_ascii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

std::size_t skip_blanks(std::string_view line, std::size_t at) {
  while (at < line.size() && is_blank(line[at])) ++at;
  return at;
}

// Whether a box followed by a blank, "[ ] ", "[x]\t" and the like, starts at
// `at`.
bool box_at(std::string_view text, std::size_t at) {
  if (text.size() - at < 4 || text[at] != '[') return false;
  const char mark = text[at + 1];
  return (mark == ' ' || mark == 'x' || mark == 'X') && text[at + 2] == ']' &&
         is_blank(text[at + 3]);
}

enum class Opening { TaskItem, Other, Unsure };

// How a line opens, matched by hand as TASK_LIST_RE reads it: each of its
// parts takes characters the next cannot, so no choice is ever taken back.
// Only a character outside ASCII where a digit may stand (a digit of another
// script) is left to the expression.
Opening opening_of(std::string_view line) {
  std::size_t at = skip_blanks(line, 0);
  while (at < line.size() && line[at] == '>') at = skip_blanks(line, at + 1);
  if (at == line.size()) return Opening::Other;
  const char marker = line[at];
  if (marker == '-' || marker == '*' || marker == '+') {
    ++at;
  } else if (is_ascii_digit(marker) || !is_ascii(marker)) {
    while (at < line.size() && is_ascii_digit(line[at])) ++at;
    if (at < line.size() && !is_ascii(line[at])) return Opening::Unsure;
    if (at == line.size() || (line[at] != '.' && line[at] != ')')) return Opening::Other;
    ++at;
  } else {
    return Opening::Other;
  }
  const std::size_t box = skip_blanks(line, at);
  return box > at && box_at(line, box) ? Opening::TaskItem : Opening::Other;
}

bool is_task_item(std::string_view line) {
  switch (opening_of(line)) {
    case Opening::TaskItem:
      return true;
    case Opening::Other:
      return false;
    case Opening::Unsure:
      break;
  }
  // Line feed is the only line end, whatever PCRE2's build chose; compiled
  // on first use by whichever thread comes first, read-only afterwards.
  static const parser::pattern::Pattern task_item(std::string("(*LF)").append(TASK_LIST_RE));
  return parser::pattern::Scanner(task_item, line).find(0);
}

}  // namespace

// A match lies within one line, from its start: no part of the expression
// takes a line feed. So only the lines that hold a box are looked at, each
// once, and each that opens a task item counts.
std::uint64_t count_task_items(std::string_view text, ScanWork* work) {
  std::uint64_t count = 0;
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at)) {
    if (!box_at(text, at)) {
      ++at;
      continue;
    }
    const std::size_t newline_before = text.rfind('\n', at);
    const std::size_t line_start =
        newline_before == std::string_view::npos ? 0 : newline_before + 1;
    const std::size_t line_end = std::min(text.find('\n', at), text.size());
    if (work != nullptr) work->line_bytes += line_end - line_start;
    if (is_task_item(text.substr(line_start, line_end - line_start))) ++count;
    at = line_end;
  }
  return count;
}

}  // namespace mirvel::md_scan
