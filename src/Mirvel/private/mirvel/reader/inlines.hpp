#pragma once

// The children of a DOCX paragraph as Pandoc inlines: runs with their
// character roles and formatting, hyperlinks, formulas, check boxes and notes.

#include <span>
#include <string>

#include "mirvel/inline_text.hpp"
#include "mirvel/reader/context.hpp"

namespace mirvel::reader {

// `paragraph_style` is the style of the paragraph that holds the child, or
// null; its bold and italic are what a run's own formatting is measured
// against.
// The inlines of a run, appended to `out`.
void append_run(velmora::Inlines& out, const el::run::Run& run, ReadContext& ctx,
                const el::style::Style* paragraph_style);
// The inlines of one child of a paragraph (a run, a tracked insertion, a
// hyperlink, a content control, a formula), appended to `out`.
void append_paragraph_child(velmora::Inlines& out, const el::paragraph::ParagraphChild& child,
                            ReadContext& ctx, const el::style::Style* paragraph_style);
velmora::Inlines convert_hyperlink(const el::hyperlink::Hyperlink& link, ReadContext& ctx,
                                   const el::style::Style* paragraph_style);
velmora::Inlines convert_structured_data_tag(
    const el::structured_data_tag::StructuredDataTag& control, ReadContext& ctx,
    const el::style::Style* paragraph_style);

// The reader's conversions normalise and flatten inlines as the writer does.
using inline_text::normalize_inlines;
using inline_text::plain_text;

// The form in which the conversion keeps the words of the texts inside a
// formatted run or a link, and of a paragraph's own list.
inline_text::Words inner_words(const ReadContext& ctx);
inline_text::Words paragraph_words(const ReadContext& ctx);
// A paragraph keeps its first word and the space after it apart, by which a
// list item's task box is told.
constexpr std::size_t PARAGRAPH_FIRST_JOINABLE = 2;

}  // namespace mirvel::reader
