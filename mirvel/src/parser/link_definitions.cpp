#include "mirvel/parser/link_definitions.hpp"

#include <vector>

#include "mirvel/parser/cmark_internals.hpp"

namespace mirvel::parser::link_definitions {

namespace {

// The lines parsed at once, so that a long run of definitions costs a
// parser for each batch, not for each definition.
constexpr std::size_t BATCH_BYTES = 64 * 1024;

bool starts_a_definition(std::string_view lines, std::size_t at) {
  while (at < lines.size() && (lines[at] == ' ' || lines[at] == '\t')) ++at;
  return at < lines.size() && lines[at] == '[';
}

// Where each line of `lines` that starts with "[" (after blanks) starts,
// then the end of `lines` when `to_end`.
std::vector<std::size_t> definition_starts(std::string_view lines, bool to_end) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < lines.size();) {
    if (starts_a_definition(lines, at)) starts.push_back(at);
    const std::size_t end = lines.find('\n', at);
    at = end == std::string_view::npos ? lines.size() : end + 1;
  }
  if (to_end && (starts.empty() || starts.back() != lines.size())) starts.push_back(lines.size());
  return starts;
}

bool opens_a_title(std::string_view lines, std::size_t at) {
  while (at < lines.size() && (lines[at] == ' ' || lines[at] == '\t')) ++at;
  return at < lines.size() && (lines[at] == '"' || lines[at] == '\'' || lines[at] == '(');
}

// What may be taken of lines that are not all definitions: nothing, the
// definitions before the first line that is none (the parse leaving one
// paragraph of the rest), or those only when that line cannot be part of
// the last one, whatever lines come after these (it opens no title).
enum class Some { None, Any, BeforeSettledLine };

// How many bytes at the start of `lines` are link reference definitions, as
// a parse of them alone reads them: all of them, their references moved
// into `into`, or as `some` says. The parse has the document parser's
// options, so that a line the document reads as a footnote definition is
// one here too.
std::size_t definitions_at_start(std::string_view lines, cmark_map* into, Some some) {
  cmark_parser* parser =
      cmark_parser_new_with_mem(CMARK_OPT_FOOTNOTES, &cmark_internals::arena_mem);
  cmark_parser_feed(parser, lines.data(), lines.size());
  // A blank line closes the paragraph, which takes its definitions and is
  // dropped if nothing is left of it.
  cmark_parser_feed(parser, "\n\n", 2);
  const cmark_node* rest = cmark_node_first_child(cmark_internals::document_node(parser));
  std::size_t taken = 0;
  if (rest == nullptr) {
    taken = lines.size();
  } else if (some != Some::None && cmark_node_next(const_cast<cmark_node*>(rest)) == nullptr &&
             cmark_internals::node_type(rest) == CMARK_NODE_PARAGRAPH) {
    // The line end the parse added to the last line, when it had none.
    std::string_view text = cmark_internals::unparsed_content(rest);
    if (!lines.ends_with('\n') && text.ends_with('\n')) text.remove_suffix(1);
    const std::size_t at = lines.size() - text.size();
    if (text.size() < lines.size() && lines.ends_with(text) && lines[at - 1] == '\n' &&
        (some == Some::Any || !opens_a_title(lines, at))) {
      taken = at;
    }
  }
  if (taken > 0 && into != nullptr) {
    cmark_internals::move_references(cmark_internals::references(parser), into);
  }
  cmark_parser_free(parser);
  return taken;
}

}  // namespace

std::size_t take_leading(std::string_view lines, cmark_map* into, bool to_end) {
  const std::vector<std::size_t> starts = definition_starts(lines, to_end);
  if (starts.empty() || starts.front() != 0) return 0;
  const auto span = [&](std::size_t from, std::size_t to) {
    return lines.substr(starts[from], starts[to] - starts[from]);
  };
  const auto only_definitions = [&](std::size_t from, std::size_t to) {
    return definitions_at_start(span(from, to), into, Some::None) > 0;
  };
  std::size_t taken = 0;  // the definitions taken end at starts[taken]
  while (taken + 1 < starts.size()) {
    std::size_t end = taken + 1;
    while (end + 1 < starts.size() && starts[end] - starts[taken] < BATCH_BYTES) ++end;
    if (only_definitions(taken, end)) {
      taken = end;
      continue;
    }
    // A line of the batch is no definition: the definitions before the
    // lines that hold it, found by halving, and those at their start (the
    // last lines of a paragraph are read as it reads them).
    while (end - taken > 1) {
      const std::size_t middle = taken + (end - taken) / 2;
      if (only_definitions(taken, middle)) {
        taken = middle;
      } else {
        end = middle;
      }
    }
    const bool last = to_end && end + 1 == starts.size();
    return starts[taken] +
           definitions_at_start(span(taken, end), into, last ? Some::Any : Some::BeforeSettledLine);
  }
  return starts[taken];
}

}  // namespace mirvel::parser::link_definitions
