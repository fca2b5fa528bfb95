#pragma once

// Deterministic benchmark documents: realistic Pandoc documents (sections of
// paragraphs made of Str/Space runs with emphasis, links, code, math and
// notes, lists, tables, code blocks and quotations) of about a given size.

#include <cstddef>

#include "velmora/pandoc.hpp"

namespace bench {

// A document whose compact JSON text is about `target_bytes` long; the same
// size always gives the same document.
velmora::Pandoc generate_document(std::size_t target_bytes);

}  // namespace bench
