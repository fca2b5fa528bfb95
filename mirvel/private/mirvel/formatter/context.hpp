#pragma once

// What the parts of the formatter share: the limits of nesting, the form of a
// hard break, and the helpers that more than one of them writes with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/formatter.hpp"
#include "velmora/ast.hpp"

namespace mirvel::formatter {

constexpr std::string_view HARD_BREAK = "  \n";

// The least width paragraphs are wrapped to, however deep they stand.
constexpr std::int32_t MIN_WRAP_WIDTH = 40;

// Blocks and inline containers nested deeper than this are left out: the
// formatter recurses once per level, and input readers cap nesting well below.
constexpr std::size_t MAX_DEPTH = 1000;

// Counts one level of nesting in the context while it lives.
class Nesting {
 public:
  explicit Nesting(WriteContext& context) : context_(context) { ++context_.depth; }
  ~Nesting() { --context_.depth; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

  bool too_deep() const { return context_.depth > MAX_DEPTH; }

 private:
  WriteContext& context_;
};

inline bool is_ascii_punctuation(char c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// ---- Text (writer.cpp) ----

bool is_blank(std::string_view text);

// The text with every `from` replaced by `to`.
std::string replaced(std::string_view text, std::string_view from, std::string_view to);

// The text with `first` in front of its first physical line and `rest` in
// front of every other one, empty ones included.
std::string prefix_lines(std::string_view text, std::string_view first, std::string_view rest);

std::vector<Line> one_line(std::string text);

// Whether a paragraph may be one formula alone, written as a "$$" block: not
// the paragraph that follows a task box, where a block would read back as
// display math.
enum class FormulaBlock { Allowed, NotAllowed };

// The paragraph text with its line starts kept from reading back as list
// items or heading underlines; `lone_math` for the lines of a paragraph that
// is one formula alone. Each line's start is escaped as the line's first
// characters decide: a line start that decides it is escaped as the whole
// line would be.
std::string escape_line_starts(std::string_view text, bool lone_math);

// Whether paragraph text starts like a link reference definition,
// "[label]:", which the reader would take out of the text; nothing while the
// text is the start of one that may go either way.
std::optional<bool> starts_like_definition(std::string_view text);

// The text of a paragraph, wrapped to `width` when the options wrap, its
// line starts kept from reading as block syntax.
std::string format_paragraph(velmora::Inlines inlines, std::int32_t width, WriteContext& context,
                             FormulaBlock formula_block = FormulaBlock::Allowed);

// ---- Inlines and escaping (inlines.cpp) ----

// The length of the character reference at the start of the text ("&name;",
// "&#123;", "&#x1F;"), or 0.
std::size_t character_reference_length(std::string_view text);

// The length of the longest run of `c` in the text.
std::size_t longest_run(std::string_view text, char c);

// The content of an emphasis, strong or strike-through, else nullptr.
velmora::Inlines* emphasis_content(velmora::Inline& element);

// The text with a blank character at its start or end written as a
// character reference.
std::string blank_ends_as_references(std::string text);

// The text of a paragraph, heading or cell without the blanks the reader
// drops at its ends.
std::string text_with_blank_ends(std::string text);

// The text of an inline list; `formula_block` when the list is the one
// formula of a paragraph, which goes between "$$" lines.
std::string write_inlines(velmora::Inlines inlines, WriteContext& context, bool formula_block);

// The text write_inlines gives of a top-level paragraph's inlines (not one
// formula alone), given a piece at a time: the inlines one piece after
// another are the paragraph's. Each piece's text is handed back as far as the
// pieces to come cannot change it; what is held meanwhile is the last inline
// and the few characters at the end of the text that a hard break or a link
// after them may still change.
class InlinePieces {
 public:
  explicit InlinePieces(WriteContext& context);
  ~InlinePieces();
  InlinePieces(const InlinePieces&) = delete;
  InlinePieces& operator=(const InlinePieces&) = delete;

  std::string add(velmora::Inlines inlines);
  // The rest of the text, once the last piece is in.
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// ---- Tables and notes (blocks.cpp) ----

std::string format_table(velmora::Table table, WriteContext& context);

// Queues the definition of the note whose reference was just written, to
// follow the top-level block being written.
void queue_note(WriteContext& context, std::uint64_t number, velmora::Blocks blocks);
// Formats a block of a note given ahead of its paragraph, as the note's
// definition formats it, into `note`.
void format_note_ahead(velmora::Block block, BlockSequence& sequence, NoteAhead& note,
                       WriteContext& context);
// Queues the lines of the note given ahead as the definition of the note
// whose reference, numbered `number`, was just written.
void queue_note_given_ahead(WriteContext& context, std::uint64_t number);
// The note that stands for the note given ahead is the first note of the
// paragraph, or piece of one, given after it, empty; but a piece's last
// inline waits for the next piece, so that a note before it may be written
// after the note ahead was given. It is marked as it comes, by a raw block
// of a format no text has: it then holds that alone.
void mark_note_ahead(velmora::Inlines& inlines);
bool stands_for_note_ahead(const velmora::Note& note);

// Receives the lines of notes, some at a time; it may take them over.
using NoteLinesSink = std::function<void(std::vector<Line>&)>;

// Takes every queued note out of the context and hands its lines on, in
// order, to `give`, which is not called when none was queued.
void write_pending_notes(WriteContext& context, const NoteLinesSink& give);

}  // namespace mirvel::formatter
