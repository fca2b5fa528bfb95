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
// The package reader joins the runs of a format in the body into one run and
// cuts a long one into runs of that format: a run that follows a run of its
// format there (`previous`, the property of the paragraph's child before,
// null when that is no run) continues it, and its inlines continue the span
// the run before ended in, as they would in one run.
bool continues_run(const el::run_property::RunProperty* previous,
                   const el::paragraph::ParagraphChild& child, const ReadContext& ctx);
// The property of the child when it is a run, else null.
const el::run_property::RunProperty* run_property_of(const el::paragraph::ParagraphChild& child);
// Joins `next`, the first inline of a run that continues the run before it,
// to `last`, the inline that run ended in, when both are the same
// formatting, code, formula or raw text; returns whether it did.
bool join_continued(velmora::Inline& last, velmora::Inline& next, inline_text::Words words);
// Joins the first inline of `after`, the first of a paragraph's child, to
// the last of `before`, the inline before it: as join_continued when the
// child continues the run before (`continued`), else when both are bold,
// italic or struck through, as one inside the marks they share, each keeping
// its other marks inside (Spaces before one marked inline go outside it;
// those after it stay inside until nothing more can join it). The joined
// inlines end `before`, the first of `after` is dropped; returns whether it
// joined them. When they do not join, the Spaces the last of `before` held
// for a join go out, first in `after`.
bool join_neighbours(velmora::Inlines& before, velmora::Inlines& after, bool continued,
                     inline_text::Words words);
// Lets out the Spaces that the last inline of a finished list (a paragraph,
// a link's text, a content control) held for a join that did not come.
void settle_last(velmora::Inlines& inlines);
// As append_paragraph_child, the child's first inline joined to the inline
// before it when the child continues the run before it.
void append_continuing_child(velmora::Inlines& out, const el::paragraph::ParagraphChild& child,
                             const el::run_property::RunProperty* previous, ReadContext& ctx,
                             const el::style::Style* paragraph_style);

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
