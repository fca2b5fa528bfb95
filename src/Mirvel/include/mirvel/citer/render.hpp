#pragma once

// Citation rendering: the Cite inlines of a document rendered in a CSL style,
// and its reference list, as DOCX paragraph content.

#include <string>
#include <string_view>
#include <vector>

#include "ooxpack/documents/document.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "velmora/ast.hpp"

namespace mirvel::citer::render {

struct CitationResults {
  // One entry per Cite inline, in document order: the runs and hyperlinks
  // that render it.
  std::vector<std::vector<ooxpack::documents::elements::paragraph::ParagraphChild>> citations;
  // The reference-list heading and one paragraph per entry.
  std::vector<ooxpack::documents::document::DocumentChild> bibliography;
  std::vector<std::string> warnings;
};

// Renders every Cite inline of `blocks` in `style`, with entries read from
// `bibliography_paths` (".bib" or ".json"). Without any Cite the result is
// empty and the style is not looked up. Throws velmora::Failure for an unknown
// or dependent style.
CitationResults render_citations(const velmora::Blocks& blocks,
                                 const std::vector<std::string>& bibliography_paths,
                                 std::string_view heading_style, std::string_view missing_style,
                                 std::string_view style);

}  // namespace mirvel::citer::render
