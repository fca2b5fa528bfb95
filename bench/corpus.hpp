#pragma once

// Deterministic benchmark documents: realistic Pandoc documents (sections of
// paragraphs made of Str/Space runs with emphasis, links, code, math and
// notes, lists, tables, code blocks and quotations) of about a given size.

#include <cstddef>
#include <string>

#include "velmora/pandoc.hpp"

namespace bench {

// A document whose compact JSON text is about `target_bytes` long; the same
// size always gives the same document.
velmora::Pandoc generate_document(std::size_t target_bytes);

// A Markdown document of about `target_bytes` with the constructs the parser
// maps: headings, paragraphs with emphasis, links, code, math and notes, lists
// and task lists, tables, code blocks, quotations and HTML.
std::string generate_markdown(std::size_t target_bytes);

}  // namespace bench
