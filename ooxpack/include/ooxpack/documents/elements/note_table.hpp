#pragma once

#include <cstddef>

#include "ooxpack/documents/elements/table.hpp"

namespace ooxpack::documents::elements::note_table {

// A table of a footnote or endnote, read from packages, never written: it
// stands before the note's paragraph `before` (after the last paragraph when
// `before` is the number of paragraphs).
struct NoteTable {
  std::size_t before = 0;
  table::Table table;

  friend bool operator==(const NoteTable&, const NoteTable&) = default;
};

}  // namespace ooxpack::documents::elements::note_table
