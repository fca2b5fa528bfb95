#pragma once

// Pandoc document to Markdown text in the dialect the Markdown parser reads:
// ATX headings, fenced code, pipe tables, dollar math, footnote references
// with their definitions after each top-level block, task-list boxes.
//
// Every step consumes the values it is given (the document is moved in), so
// note contents and children are moved along instead of copied.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvel/formatter/packed_texts.hpp"
#include "mirvel/formatter/wrap.hpp"
#include "mirvel/options.hpp"
#include "velmora/ast.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::formatter {

// One output unit of a block; `text` may span several physical lines.
struct Line {
  std::string text;
  // Preceded by a blank line; false for the lines of a list item's first
  // block, which follow their predecessor directly when lists are tight, and
  // for a Line that continues another.
  bool blank_before = true;
  // Continues the Line before it on the next line, never after a blank one:
  // the later blocks of a quote given a block at a time, whose text the
  // quote formatted whole gives as one Line.
  bool continues = false;
};

// Notes whose references have been written and whose definitions are
// pending: the blocks of one note that refers to notes in turn, whose
// references are numbered as its definition is written; or, where `lines` is
// not empty, the lines of notes formatted as they were queued, one after
// another, so that a paragraph of very many notes holds their text only.
struct PendingNote {
  std::uint64_t number = 0;
  velmora::Blocks blocks;
  PackedTexts lines;
};

// A long note formatted a block at a time ahead of the paragraph that
// refers to it: its lines, the first still without the label that the
// number of its reference gives.
struct NoteAhead {
  std::optional<std::string> first;
  PackedTexts rest;
};

// The state of one format run.
struct WriteContext {
  explicit WriteContext(FormatOptions options) : options(options) {}

  std::vector<PendingNote> notes;  // in the order their references were written
  std::uint64_t note_number = 1;   // the number of the next reference
  // While a note is formatted as it is queued, and whether it held a note.
  bool formatting_queued_note = false;
  bool queued_note_holds_note = false;
  // The note formatted ahead of the paragraph being written, for its first
  // note, which stands for it.
  std::optional<NoteAhead> note_given_ahead;
  FormatOptions options;
  bool at_document_start = true;  // until the first top-level block is done
  bool in_table_cell = false;     // writing the text of a pipe-table cell
  bool in_brackets = false;       // writing the text of a link or picture
  // Current nesting of blocks and inline containers; content nested deeper
  // than the formatter's limit is left out rather than overflowing the stack.
  std::size_t depth = 0;
};

// The markers of a list: "-" bullets and numbers with ".", or the other ones,
// "*" and ")".
enum class ListMarkers { First, Other };

// The blocks of one sequence (the document, a quote, a list item, a note),
// each formatted as format_block does, except that a list directly after a
// list of its own kind takes the other markers: with the same ones the two
// would read back as one list.
class BlockSequence {
 public:
  std::vector<Line> format(velmora::Block block, std::int32_t width, WriteContext& context);
  // A list of the sequence formatted an item at a time: the markers it
  // takes, then, once it ends, whether it wrote any line.
  ListMarkers open_list(const velmora::Block& list);
  void close_list(bool wrote);
  // Something other than a block of the sequence was written after the last.
  void interrupt() { last_list_ = ListKind::None; }

 private:
  enum class ListKind { None, Bullet, Ordered };
  ListKind last_list_ = ListKind::None;
  bool last_took_other_ = false;
  ListKind open_list_ = ListKind::None;
  bool open_took_other_ = false;
};

// Where the Markdown text goes, piece by piece, in order.
using TextSink = std::function<void(std::string_view)>;

class ParagraphStream;
class ListText;
class QuoteText;

// The Markdown text of a document written one top-level block at a time, so
// that a caller that produces blocks one by one never holds the whole
// document, nor the text: its blocks (not its metadata), each followed by
// the definitions of the notes it references; the empty text when nothing is
// written, otherwise lines joined by "\n" with a final "\n". The text goes
// to `write` in pieces of about a megabyte as it is formatted.
class Writer {
 public:
  Writer(FormatOptions options, TextSink write);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Writes the next top-level block and the definitions of its notes.
  void add(velmora::Block block);
  // A top-level paragraph a piece at a time: its inlines, one piece after
  // another, are the paragraph's; the text is the one add() writes for the
  // paragraph of them all, each piece's written as far as the pieces to come
  // cannot change it.
  void open_paragraph();
  void add_to_paragraph(velmora::Inlines inlines);
  void close_paragraph();
  // A top-level list an item at a time: the items, one after another, are
  // the list's; each item's text is written as it comes, and the notes they
  // reference follow the list.
  void open_list(const velmora::Block& list);
  void add_list_item(velmora::Blocks item);
  // An item of that list a block at a time: the blocks, one after another,
  // are the item's; each block's text is written as it comes.
  void open_list_item();
  void add_to_list_item(velmora::Block block);
  void close_list_item();
  // A list that is a block of that item an item at a time: the items, one
  // after another, are the list's; each item's text is written as it comes.
  // Its items may come a block at a time too, and lists among their blocks
  // so, at any depth: these calls and the item's three above are those of
  // the innermost list or item open.
  void open_item_list(const velmora::Block& list);
  void add_item_list_item(velmora::Blocks item);
  void close_item_list();
  // A quote that is a block of the innermost item open a block at a time:
  // the blocks, one after another, are the quote's; each block's text is
  // written as it comes.
  void open_item_quote();
  void add_to_item_quote(velmora::Block block);
  void close_item_quote();
  void close_list();
  // A top-level block quote a block at a time: the blocks, one after
  // another, are the quote's; each block's text is written as it comes, and
  // the notes they reference follow the quote.
  void open_quote();
  void add_to_quote(velmora::Block block);
  // A list that is a block of that quote an item at a time: the items, one
  // after another, are the list's; each item's text is written as it comes.
  // An item may come a block at a time, and lists among its blocks as the
  // list does, at any depth: these calls are those of the innermost list or
  // item open.
  void open_quote_list(const velmora::Block& list);
  void add_quote_list_item(velmora::Blocks item);
  void open_quote_list_item();
  void add_to_quote_list_item(velmora::Block block);
  void close_quote_list_item();
  // A quote that is a block of the innermost item open of that list, as
  // open_item_quote() takes it.
  void open_quote_item_quote();
  void add_to_quote_item_quote(velmora::Block block);
  void close_quote_item_quote();
  void close_quote_list();
  // A quote that is a block of that quote a block at a time: the blocks,
  // one after another, are the quote's; each block's text is written as it
  // comes.
  void open_inner_quote();
  void add_to_inner_quote(velmora::Block block);
  void close_inner_quote();
  void close_quote();
  // A top-level table a row at a time, the header first: the rows, one
  // after another, are the table's; the text is written once the last has
  // come, since every cell is padded to its column's widest.
  void open_table(const velmora::Table& table);
  void add_table_row(velmora::Row row);
  void close_table();
  // A long note of the next top-level paragraph, or piece of one, given a
  // block at a time before it: its definition's lines are kept as they are
  // formatted, and follow that paragraph as the definition of its first
  // note, which stands for it.
  void open_note();
  void add_to_note(velmora::Blocks blocks);
  void close_note();
  // Writes the notes still pending and the rest of the text.
  void finish() &&;

 private:
  void append(const std::vector<Line>& lines);
  void append_pending_notes();
  void write_paragraph_text(std::string_view text);
  void write(std::string_view text);
  void flush();

  WriteContext context_;
  BlockSequence blocks_;
  TextSink write_;
  std::unique_ptr<ParagraphStream> paragraph_;
  std::unique_ptr<ListText> list_;
  struct OpenTable;
  std::unique_ptr<OpenTable> table_;
  struct OpenQuote;
  std::unique_ptr<OpenQuote> quote_;
  // The note given a block at a time: its lines, and the sequence of its
  // blocks.
  struct OpenNote {
    NoteAhead text;
    BlockSequence blocks;
  };
  std::optional<OpenNote> note_;
  bool note_to_mark_ = false;       // the next paragraph or piece has the note standing for it
  std::string pending_;             // text not yet handed on
  bool wrote_any_ = false;          // some text was written (handed on or pending)
  bool handed_on_ = false;          // some text was handed on
  bool paragraph_started_ = false;  // the open paragraph wrote some text
  bool previous_blank_before_ = true;
};

// The lines of one block formatted to `width` columns (80 at top level, 76
// inside notes, less inside quotes and list items).
std::vector<Line> format_block(velmora::Block block, std::int32_t width, WriteContext& context);

// The markers of a list's items, one after another: "-" bullets, or numbers
// counted from the list's start followed by ".", or the other markers; each
// with the blanks that indent the item's text.
class ItemMarkers {
 public:
  ItemMarkers(bool ordered, std::int64_t start, ListMarkers markers, const FormatOptions& options);
  // Those of a list block: numbers from its start when it is ordered.
  ItemMarkers(const velmora::Block& list, ListMarkers markers, const FormatOptions& options);
  std::string next();

 private:
  bool ordered_;
  std::uint64_t number_;
  bool other_;
  bool narrow_;
};

// The lines of one list item behind its marker: task box and indentation.
std::vector<Line> format_item(velmora::Blocks item, const std::string& marker, std::int32_t width,
                              WriteContext& context);

// One list item formatted a block at a time: the lines of each block as it
// comes, then those its end adds; one after another they are format_item's.
// A list among its blocks may come an item at a time (see ListText), whose
// lines come back behind the item's indentation.
class ItemText {
 public:
  ItemText(std::string marker, std::int32_t width);
  ~ItemText();
  ItemText(const ItemText&) = delete;
  ItemText& operator=(const ItemText&) = delete;

  // The events of the innermost item open, this one or one of a list of it.
  std::vector<Line> add(velmora::Block block, WriteContext& context);
  // A list that is a block of the item an item at a time: the items, one
  // after another, are the block add() takes.
  void open_list(const velmora::Block& list, WriteContext& context);
  // The events of the innermost list open below this item.
  void open_list_item();
  std::vector<Line> add_list_item(velmora::Blocks item, WriteContext& context);
  std::vector<Line> close_list_item();
  void close_list();
  // Whether a list of the item has an item open.
  bool in_list_item() const;
  // A quote that is a block of the innermost item open a block at a time:
  // the blocks, one after another, are the block add() takes.
  void open_quote(WriteContext& context);
  std::vector<Line> add_to_quote(velmora::Block block, WriteContext& context);
  std::vector<Line> close_quote();
  std::vector<Line> finish();

 private:
  // Counts a block of the item; whether it is the first, whose task box it
  // takes, if any.
  bool take_block(velmora::Block& block);
  // The lines of a block of the item behind its marker or indentation.
  std::vector<Line> behind_marker(std::vector<Line> lines, bool first_block, bool paragraph);
  // The lines of the list given an item at a time behind the item's.
  std::vector<Line> from_list(std::vector<Line> lines);

  std::string indent_;
  std::string prefix_;  // the marker and the task box
  std::int32_t inner_width_;
  std::size_t blocks_ = 0;
  bool task_ = false;
  // Until a block wrote a line, and whether a block wrote only blank ones.
  bool at_first_ = true;
  bool blank_start_ = false;
  BlockSequence sequence_;
  std::unique_ptr<ListText> list_;    // the list given an item at a time
  bool list_first_ = false;           // and whether it is the item's first block
  std::unique_ptr<QuoteText> quote_;  // the quote given a block at a time
  bool quote_first_ = false;          // and whether it is the item's first block
};

// Whether any of the lines is not blank.
bool writes_text(const std::vector<Line>& lines);

// A pipe table given a row at a time, the header first: the text of each
// row's cells is kept packed until the table ends, when every cell is padded
// to its column's display width and the rows are written one after another,
// the separator of the columns' alignments under the header.
class TableText {
 public:
  explicit TableText(std::vector<velmora::Alignment> alignments);
  void add(velmora::Row row, WriteContext& context);
  // Appends the next row's text to `out`, a line end before every row but
  // the first and no line end after the last; false once every row is.
  bool append_next_row(std::string& out);

 private:
  std::vector<velmora::Alignment> alignments_;
  PackedTexts cells_;
  std::vector<std::size_t> column_widths_;
  // Runs of rows of one number of cells: (cells, rows).
  std::vector<std::pair<std::size_t, std::size_t>> row_sizes_;
  // Where append_next_row is: the run, the row in it, the rows written, the
  // next cell's text.
  std::size_t run_ = 0;
  std::size_t in_run_ = 0;
  std::size_t written_ = 0;
  PackedTexts::Cursor cell_at_;
};

// The lines of a list: markers, task boxes and indentation of every item.
std::vector<Line> format_list(velmora::OrderedList list, std::int32_t width, WriteContext& context,
                              ListMarkers markers = ListMarkers::First);
std::vector<Line> format_list(velmora::BulletList list, std::int32_t width, WriteContext& context,
                              ListMarkers markers = ListMarkers::First);

// The Markdown text of an inline list; note references are numbered and their
// contents queued in the context.
std::string format_inlines(velmora::Inlines inlines, WriteContext& context);

// Literal text with the characters that would start Markdown syntax escaped.
std::string escape_symbols(std::string_view text);

// Moves the Space elements at either end of every Emph, Strong and Strikeout
// out of it, in front of and behind it.
velmora::Inlines move_spaces(velmora::Inlines inlines);
// The same a list element at a time, so that a long list is not copied:
// first the spaces of the emphasis inside each element's emphasis are moved
// out of it, and the count of those the list's own emphasis would then move
// returned; then take_edge_spaces takes them out of each element, giving how
// many stood before and after its content.
std::size_t prepare_moving_spaces(velmora::Inlines& inlines);
std::pair<std::size_t, std::size_t> take_edge_spaces(velmora::Inline& element);

// The text of a block inside a table cell, without Markdown block syntax.
std::string stringify_block(velmora::Block block, WriteContext& context);

}  // namespace mirvel::formatter
