#pragma once

// Pandoc inlines to paragraph children: runs, hyperlinks, formulas and the
// reference runs of footnotes. Every inline gives its own runs; adjacent runs
// are never merged. The runs of text and line breaks come laid out as
// written runs, the formatting of the inlines around them passed down as
// they are made, and so do the references to footnotes, which the context
// collects; runs the package must still see or change (a link's, an image,
// a rendered citation) are built as Runs.

#include <string_view>
#include <vector>

#include "mirvel/writer/context.hpp"
#include "ooxpack/documents/elements/paragraph.hpp"
#include "velmora/ast.hpp"

namespace mirvel::writer {

using ooxpack::documents::elements::paragraph::ParagraphChild;
using ParagraphChildren = std::vector<ParagraphChild>;

// Appends a run of the text (space kept), without formatting.
void append_text_run(ParagraphChildren& children, std::string_view text);
// Appends a run of one line break.
void append_line_break(ParagraphChildren& children);

// Gives back the spare room of the runs laid out in the children, once no
// run is to follow: a paragraph of a table cell, a list item or a note is
// held until its block is whole, and its runs grew by doubling.
void settle_runs(ParagraphChildren& children);

// The children of the inlines, in order, their runs settled. Never fails.
ParagraphChildren convert_inlines(const velmora::Inlines& inlines, ConvertContext& context);

// The children of inlines in which inlines_have_rtl found no right-to-left
// character: the same as convert_inlines, without scanning the text it
// scanned again.
ParagraphChildren convert_left_to_right_inlines(const velmora::Inlines& inlines,
                                                ConvertContext& context);

// A hyperlink holding the runs and formulas of the text in order, each run
// in the hyperlink style but a code span's: internal (an anchor) for a URL
// starting with "#", external otherwise.
ParagraphChild convert_link(const velmora::Inlines& text, const velmora::Target& target,
                            ConvertContext& context);

}  // namespace mirvel::writer
