#include "mirvel/md_scan.hpp"

#include <string>

#include "mirvel/parser/pattern.hpp"

namespace mirvel::md_scan {

std::uint64_t count_task_items(std::string_view text) {
  // Line feed is the only line end, whatever PCRE2's build chose; compiled
  // on first use by whichever thread comes first, read-only afterwards.
  static const parser::pattern::Pattern task_item(std::string("(*LF)").append(TASK_LIST_RE));
  parser::pattern::Scanner scanner(task_item, text);
  std::uint64_t count = 0;
  for (std::size_t start = 0; scanner.find(start); start = scanner.end()) ++count;
  return count;
}

}  // namespace mirvel::md_scan
