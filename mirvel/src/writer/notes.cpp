#include "mirvel/writer/notes.hpp"

#include <utility>

#include "ooxpack/documents.hpp"
#include "velmora/visitor.hpp"

namespace mirvel::writer {

NoteWriter::NoteWriter(ConvertContext& context, bool pictured)
    : context_(context),
      id_(++context.footnote_count),
      as_they_come_(!pictured && context.footnote_package != nullptr &&
                    context.footnote_package->writes_notes_as_they_come()) {
  if (as_they_come_) context_.footnote_package->open_footnote(id_);
}

void NoteWriter::add(std::span<const velmora::Block> blocks) {
  const std::uint64_t list_depth = std::exchange(context_.list_depth, 0);
  context_.in_note = true;
  Paragraphs paragraphs = convert_blocks_to_paragraphs(blocks, context_);
  context_.in_note = false;
  context_.list_depth = list_depth;
  if (as_they_come_) {
    context_.footnote_package->add_to_footnote(paragraphs);
  } else {
    held_.insert(held_.end(), std::make_move_iterator(paragraphs.begin()),
                 std::make_move_iterator(paragraphs.end()));
  }
}

std::uint64_t NoteWriter::close() && {
  if (as_they_come_) {
    context_.footnote_package->close_footnote();
    return id_;
  }
  ooxpack::documents::elements::footnote::Footnote note{id_, std::move(held_)};
  if (context_.footnote_package != nullptr) {
    context_.footnote_package->add_footnote(note);
  } else {
    context_.footnotes.push_back(std::move(note));
  }
  return id_;
}

std::uint64_t add_footnote(const velmora::Blocks& blocks, ConvertContext& context) {
  NoteWriter note(context, velmora::visitor::any_inline(blocks, [](const velmora::Inline& inline_) {
                    return std::holds_alternative<velmora::Image>(inline_);
                  }));
  for (const velmora::Block& block : blocks) note.add(std::span(&block, 1));
  return std::move(note).close();
}

}  // namespace mirvel::writer
