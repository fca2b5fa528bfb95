#pragma once

// The link reference definitions at the start of a paragraph's lines, taken
// by a parse of those lines alone. cmark-gfm takes a paragraph's definitions
// only as it closes, holding every line until then, and a paragraph the
// table extension makes of the lines above a table's header it never takes
// them from; this takes them where the parser cannot.

#include <cstddef>
#include <string_view>

struct cmark_map;

namespace mirvel::parser::link_definitions {

// How many bytes at the start of `lines` (a paragraph's text before its
// definitions are taken) are link reference definitions, as the paragraph
// would take them: the run of definitions up to the first line that is
// none, each ending where a line starting with "[" follows it, or, when
// `to_end`, where the lines end. A definition before the last line that
// starts with "[" is one whatever lines come later: the last one, and the
// lines after it, are left unless `to_end`. Their references go into `into`,
// after those it holds, or nowhere when it is nullptr.
std::size_t take_leading(std::string_view lines, cmark_map* into, bool to_end);

}  // namespace mirvel::parser::link_definitions
