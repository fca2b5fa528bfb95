#pragma once

// Citation syntax in Markdown text: bracketed groups such as
// "[see -@doe99, p. 33; also @smith04]" and author-in-text citations such as
// "@doe99 [p. 33]". Finding them turns runs of Str into Cite inlines in place;
// formatting a Cite gives back the syntax as it was written.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmora/ast.hpp"

namespace mirvel::citer::parse {

// References to the citations of one Cite inline, in item order.
using CitationRefs = std::vector<std::reference_wrapper<const velmora::Citation>>;

// Rewrites the inline lists of paragraphs, headers, quotes, list items and
// table cells (not captions), recursively; other blocks stay as they are.
void process_citations(velmora::Blocks& blocks);

// Rewrites one inline list: emphasis, strong, link and image texts and note
// blocks first, then bracketed groups in each run of Str, then author-in-text
// citations in the text left outside the groups.
void process_citation_inlines(velmora::Inlines& inlines);

// Whether a Str that process_citations reads holds an "@". Without one the
// pass finds no citation: it only regroups the Str of each run.
bool has_key_marks(std::span<const velmora::Block> blocks);

// Splits text into Str pieces and a Cite per bracketed group that holds at
// least one key.
velmora::Inlines split_citations(std::string_view text);

// Splits text into Str pieces and a Cite per author-in-text citation.
velmora::Inlines split_bare_citations(std::string_view text);

// Append, in document order, one entry per Cite inline reached through the
// same blocks and inlines as process_citations (and note blocks). The entries
// refer into the walked values, which must outlive them.
void collect_from_blocks(const velmora::Blocks& blocks, std::vector<CitationRefs>& out);
void collect_from_inlines(const velmora::Inlines& inlines, std::vector<CitationRefs>& out);

// The Markdown text of one Cite: "@key [suffix]" for a lone author-in-text
// citation, otherwise "[item; item]".
std::string format_cite(const std::vector<velmora::Citation>& citations);
std::string format_cite(const CitationRefs& citations);

// One item of a bracketed group: prefix, "-" when the author is suppressed,
// "@", key, suffix.
std::string format_citation_item(const velmora::Citation& citation);

}  // namespace mirvel::citer::parse
