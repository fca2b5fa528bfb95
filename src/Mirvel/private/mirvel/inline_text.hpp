#pragma once

// Text-level helpers over Pandoc inlines that the DOCX reader and the DOCX
// writer share: words and spaces, the plain text of inlines, and the
// identifiers of headings, so that both give a heading the same id.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>

#include "velmora/ast.hpp"

namespace mirvel::inline_text {

// Splits texts into words and spaces and joins adjacent formulas.
velmora::Inlines normalize_inlines(velmora::Inlines inlines);
// The same, appended to inlines already normalised: normalising a list piece
// by piece this way gives what normalising it whole gives.
void append_normalized(velmora::Inlines& out, velmora::Inlines inlines);

// The text of the inlines, formatting dropped.
std::string plain_text(std::span<const velmora::Inline> inlines);

// Lower-cased text of the inlines, white space as "-", only letters, digits,
// "-" and "_" kept.
std::string get_heading_id(const velmora::Inlines& inlines);

// The id of a heading whose text gives `base`: `base` itself the first time,
// later `base` + "-" + the next number whose id no earlier heading took.
// `counts` holds the number each base reached, `taken` every id handed out.
std::string unique_heading_id(const std::string& base, std::map<std::string, std::uint32_t>& counts,
                              std::set<std::string>& taken);

}  // namespace mirvel::inline_text
