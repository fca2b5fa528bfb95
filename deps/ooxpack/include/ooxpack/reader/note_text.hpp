#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::note_text {

// One note as read: its id (-1 without one), whether its type marks it as a
// separator, and its paragraphs, those of tables and text boxes inside it
// included.
struct ReadNote {
  std::int32_t id = -1;
  bool separator = false;
  std::vector<documents::elements::paragraph::Paragraph> paragraphs;
};

// Reads a footnote or endnote element up to its end tag.
ReadNote read_note(xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

enum class MarkKind { Footnote, Endnote };

// Removes the run that holds a note's reference mark from the start of its
// first paragraph: a run without children, or, for footnotes, a raised run
// whose only text is one to three digits.
void drop_reference_mark(std::vector<documents::elements::paragraph::Paragraph>& paragraphs,
                         MarkKind kind);

}  // namespace ooxpack::reader::note_text
