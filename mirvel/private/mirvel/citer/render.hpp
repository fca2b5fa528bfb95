#pragma once

// Citation rendering: the Cite inlines of a document rendered in a CSL style,
// and its reference list, as DOCX paragraph content.

#include <string>
#include <string_view>
#include <vector>

#include "mirvel/citer/output.hpp"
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

// The runs and hyperlinks of one piece of rendered content: formatted text
// as a run, a link as a hyperlink around its run when it leads to an http,
// https or DOI address (as a plain run otherwise), an element as its
// children's.
std::vector<ooxpack::documents::elements::paragraph::ParagraphChild> elem_child_to_docx(
    const output::ElemChild& child);

// A run holding the text with italic, bold, underline, superscript and
// subscript as formatted; other formatting is not reproduced.
ooxpack::documents::elements::run::Run formatted_to_run(const output::Text& text);

// Renders every Cite inline of `blocks` in `style`, with entries read from
// `bibliography_paths` (".bib" or ".json"; each file must be a regular file
// of at most 64 MiB). A file that cannot be used is reported on standard
// error as "Warning: ..." and skipped. Without any Cite the result is empty
// and neither files nor the style are looked at. Prefix and suffix of each
// citation are rendered with it; a key ending in ".", ":" or "/" that is
// only found without that ending resolves to that entry and the ending
// follows the citation. Throws velmora::Failure for an unknown or dependent
// style.
CitationResults render_citations(const velmora::Blocks& blocks,
                                 const std::vector<std::string>& bibliography_paths,
                                 std::string_view heading_style, std::string_view missing_style,
                                 std::string_view style);

}  // namespace mirvel::citer::render
