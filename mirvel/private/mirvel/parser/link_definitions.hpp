#pragma once

// The link reference definitions at the start of a paragraph's text, taken
// as the paragraph takes them when it closes. cmark-gfm takes them only
// then, holding every line until it does, and a paragraph the table
// extension makes of the lines above a table's header it never takes them
// from; this takes them where the parser does not.

#include <cstddef>
#include <string_view>

#include "mirvel/parser/cmark_internals.hpp"

namespace mirvel::parser::link_definitions {

// How many bytes at the start of `lines` (a paragraph's text before its
// definitions are taken) are link reference definitions, taken one after
// another as the paragraph takes them; their references go into `into`,
// after those it holds, or nowhere when it is nullptr. With `more_to_come`
// (the paragraph is still open), only those that no later line can change:
// a definition ends before the last line, and the line after it opens no
// title (a later line might close one).
std::size_t take_leading(std::string_view lines, cmark_mem* mem, cmark_map* into,
                         bool more_to_come);

// Whether nothing but blanks and line ends is left of a paragraph's text:
// the paragraph is then dropped.
bool is_blank(std::string_view lines);

}  // namespace mirvel::parser::link_definitions
