#include "mirvel/parser/link_definitions.hpp"

namespace mirvel::parser::link_definitions {

namespace {

bool opens_a_title(std::string_view lines, std::size_t at) {
  while (at < lines.size() && (lines[at] == ' ' || lines[at] == '\t')) ++at;
  return at < lines.size() && (lines[at] == '"' || lines[at] == '\'' || lines[at] == '(');
}

}  // namespace

std::size_t take_leading(std::string_view lines, cmark_mem* mem, cmark_map* into,
                         bool more_to_come) {
  // Each definition goes into a map of its own first, and on once it is
  // known to stand.
  cmark_map* one = cmark_internals::new_references(mem);
  std::size_t taken = 0;
  while (taken < lines.size() && lines[taken] == '[') {
    const std::size_t end =
        taken + cmark_internals::parse_link_definition(mem, lines.substr(taken), one);
    if (end == taken) break;
    if (more_to_come && (end == lines.size() || opens_a_title(lines, end))) break;
    if (into != nullptr) {
      cmark_internals::move_references(one, into);
    } else {
      cmark_internals::clear_references(one);
    }
    taken = end;
  }
  cmark_map_free(one);
  return taken;
}

bool is_blank(std::string_view lines) {
  return lines.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace mirvel::parser::link_definitions
