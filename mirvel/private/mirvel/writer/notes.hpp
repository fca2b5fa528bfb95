#pragma once

// The footnotes of a write: a note's blocks converted as a note's and written
// into the package as they come, or kept in the context's notes without one.

#include <cstdint>
#include <span>

#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/context.hpp"
#include "velmora/ast.hpp"

namespace mirvel::writer {

// A footnote being written a few blocks at a time: its id taken as it opens,
// its blocks converted as a note's (a list starts at the outermost level,
// whatever holds the note; a note inside it is written as its text in
// parentheses at the place of its reference, since word processors have no
// notes inside notes, and takes no id). The package takes a note without
// pictures a block's paragraphs at a time, as they are converted, so that a
// long note is never held whole; a note with one (`pictured`), or one of a
// write without a package, is held until it closes.
class NoteWriter {
 public:
  NoteWriter(ConvertContext& context, bool pictured);
  void add(std::span<const velmora::Block> blocks);
  // Gives the note's id.
  std::uint64_t close() &&;

 private:
  ConvertContext& context_;
  std::uint64_t id_;
  bool as_they_come_;
  Paragraphs held_;
};

// Writes a footnote of the blocks and gives its id.
std::uint64_t add_footnote(const velmora::Blocks& blocks, ConvertContext& context);

}  // namespace mirvel::writer
