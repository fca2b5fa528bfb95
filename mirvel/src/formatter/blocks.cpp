#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"
#include "mirvel/formatter/list_text.hpp"
#include "mirvel/formatter/quote_text.hpp"
#include "mirvel/marks/task_marker.hpp"
#include "velmora/visitor.hpp"

namespace mirvel::formatter {
namespace {

using marks::task_marker::detect_task_marker;
using marks::task_marker::strip_task_first_inline;
using marks::task_marker::TaskMarker;
using velmora::Block;
using velmora::Blocks;
using velmora::Inlines;

constexpr std::int32_t NOTE_WIDTH = 76;
constexpr std::string_view NOTE_INDENT = "    ";

// Whether the first line of a list item's text starts like a task box: "[ ]",
// "[x]" or "[X]" and a blank or the end.
bool starts_like_task_box(std::string_view text) {
  if (text.size() < 3 || text[0] != '[' || text[2] != ']') return false;
  if (text[1] != ' ' && text[1] != 'x' && text[1] != 'X') return false;
  return text.size() == 3 || text[3] == ' ' || text[3] == '\t' || text[3] == '\n';
}

void cell_pieces(Block block, WriteContext& context, std::vector<std::string>& pieces);

// The pieces of a list in a cell: each item behind its marker, the lists
// inside it following as pieces of their own.
template <typename List>
void list_pieces(List& list, std::int64_t start, WriteContext& context,
                 std::vector<std::string>& pieces) {
  std::int64_t number = start;
  for (Blocks& item : list.items) {
    std::string text = std::is_same_v<List, velmora::OrderedList> ? std::to_string(number++) + ". "
                                                                  : std::string("- ");
    std::vector<std::string> nested;
    bool at_first = true;
    for (Block& inner : item) {
      if (std::holds_alternative<velmora::BulletList>(inner) ||
          std::holds_alternative<velmora::OrderedList>(inner) ||
          std::holds_alternative<velmora::Table>(inner)) {
        cell_pieces(std::move(inner), context, nested);
        continue;
      }
      if (!at_first) text += ' ';
      text += stringify_block(std::move(inner), context);
      at_first = false;
    }
    pieces.push_back(std::move(text));
    pieces.insert(pieces.end(), std::make_move_iterator(nested.begin()),
                  std::make_move_iterator(nested.end()));
  }
}

// The one-line pieces a block of a cell gives: one for most blocks, one per
// item of a list, one per row of a table (its cells' texts between escaped
// bars), so that the content of lists and tables in a cell is kept.
void cell_pieces(Block block, WriteContext& context, std::vector<std::string>& pieces) {
  const Nesting nesting(context);
  if (nesting.too_deep()) return;
  if (auto* ordered = std::get_if<velmora::OrderedList>(&block)) {
    list_pieces(*ordered, ordered->attributes.start, context, pieces);
    return;
  }
  if (auto* bullets = std::get_if<velmora::BulletList>(&block)) {
    list_pieces(*bullets, 1, context, pieces);
    return;
  }
  auto* table = std::get_if<velmora::Table>(&block);
  if (table == nullptr) {
    pieces.push_back(stringify_block(std::move(block), context));
    return;
  }
  const auto row_piece = [&](velmora::Row& row) {
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += " \\| ";
      std::vector<std::string> inner;
      for (Block& b : row[i]) cell_pieces(std::move(b), context, inner);
      for (std::size_t j = 0; j < inner.size(); ++j) {
        if (j > 0) text += ' ';
        text += inner[j];
      }
    }
    pieces.push_back(std::move(text));
  };
  row_piece(*table->header);
  for (velmora::Row& row : *table->rows) row_piece(row);
}

// One cell of a pipe table on one line: blocks, list items, rows of a table
// and hard breaks become "<br>", other line feeds spaces.
std::string cell_text(velmora::Cell cell, WriteContext& context) {
  context.in_table_cell = true;
  // Each block's pieces are joined as they come, and the blocks let go once
  // written: a cell of many paragraphs is not held as a list of texts too.
  std::vector<std::string> pieces;
  std::string joined;
  bool first = true;
  for (Block& block : cell) {
    cell_pieces(std::move(block), context, pieces);
    for (const std::string& piece : pieces) {
      if (!first) joined += "<br>";
      first = false;
      joined += piece;
    }
    pieces.clear();
  }
  velmora::Cell().swap(cell);
  context.in_table_cell = false;
  std::string text = replaced(joined, HARD_BREAK, "<br>");
  std::replace(text.begin(), text.end(), '\n', ' ');
  // The reader trims the blanks around a cell's text.
  return text_with_blank_ends(std::move(text));
}

// The separator of one column, `length` characters: dashes, with a colon on
// the side (or both sides) the column is aligned to.
void write_separator(velmora::Alignment alignment, std::size_t length, std::string& out) {
  const bool left =
      alignment == velmora::Alignment::AlignLeft || alignment == velmora::Alignment::AlignCenter;
  const bool right =
      alignment == velmora::Alignment::AlignRight || alignment == velmora::Alignment::AlignCenter;
  if (left) out += ':';
  out.append(length - left - right, '-');
  if (right) out += ':';
}

// Formats every block of a PendingNote to the note width: the first physical
// line behind its label "[^n]: ", every other one behind four spaces.
std::vector<Line> format_note(PendingNote note, WriteContext& context) {
  const std::string label = "[^" + std::to_string(note.number) + "]: ";
  std::vector<Line> lines;
  bool at_first = true;
  BlockSequence sequence;
  for (Block& block : note.blocks) {
    for (Line& line : sequence.format(std::move(block), NOTE_WIDTH, context)) {
      lines.push_back(
          Line{prefix_lines(line.text, at_first ? label : NOTE_INDENT, NOTE_INDENT), true});
      at_first = false;
    }
  }
  // A note without content still gets its (empty) definition: a reference
  // without one would read back as the literal text "[^n]".
  if (lines.empty()) lines.push_back(Line{label.substr(0, label.size() - 1), true});
  return lines;
}

// The lines of one block of a list item. The paragraph behind a task box is
// never a "$$" block: a formula alone there stays inline.
std::vector<Line> format_item_block(Block block, bool after_box, std::int32_t width,
                                    WriteContext& context, BlockSequence& sequence) {
  Inlines* content = nullptr;
  if (auto* plain = std::get_if<velmora::Plain>(&block)) content = &plain->content;
  if (auto* para = std::get_if<velmora::Para>(&block)) content = &para->content;
  if (!after_box || content == nullptr) return sequence.format(std::move(block), width, context);
  const Nesting nesting(context);
  if (nesting.too_deep()) return {};
  return one_line(format_paragraph(std::move(*content), width, context, FormulaBlock::NotAllowed));
}

}  // namespace

// The lines of one list item behind its marker.
std::vector<Line> format_item(Blocks blocks, const std::string& marker, std::int32_t width,
                              WriteContext& context) {
  ItemText item(marker, width);
  std::vector<Line> lines;
  const auto take = [&lines](std::vector<Line> more) {
    for (Line& line : more) lines.push_back(std::move(line));
  };
  for (Block& block : blocks) take(item.add(std::move(block), context));
  take(item.finish());
  return lines;
}

ItemText::ItemText(std::string marker, std::int32_t width)
    : indent_(marker.size(), ' '),
      prefix_(std::move(marker)),
      inner_width_(width - static_cast<std::int32_t>(indent_.size())) {}

ItemText::~ItemText() = default;

bool ItemText::take_block(Block& block) {
  const bool first_block = blocks_++ == 0;
  if (first_block) {
    const TaskMarker task = detect_task_marker(block);
    task_ = task != TaskMarker::NoMarker;
    if (task_) strip_task_first_inline(block, true);
    if (task == TaskMarker::Ticked) prefix_ += "[x] ";
    if (task == TaskMarker::Unticked) prefix_ += "[ ] ";
  }
  return first_block;
}

std::vector<Line> ItemText::add(Block block, WriteContext& context) {
  if (in_list_item()) return from_list(list_->add_to_item(std::move(block), context));
  const bool first_block = take_block(block);
  const bool paragraph =
      std::holds_alternative<velmora::Para>(block) || std::holds_alternative<velmora::Plain>(block);
  return behind_marker(
      format_item_block(std::move(block), first_block && task_, inner_width_, context, sequence_),
      first_block, paragraph);
}

// A list is never a task box.
void ItemText::open_list(const Block& list, WriteContext& context) {
  if (in_list_item()) return list_->open_list(list, context);
  list_first_ = blocks_++ == 0;
  list_ = std::make_unique<ListText>(list, sequence_.open_list(list), inner_width_, context);
}

void ItemText::open_list_item() {
  list_->open_item();
}

std::vector<Line> ItemText::add_list_item(Blocks item, WriteContext& context) {
  return from_list(list_->add_item(std::move(item), context));
}

std::vector<Line> ItemText::close_list_item() {
  return from_list(list_->close_item());
}

void ItemText::close_list() {
  if (list_->close_inner_list()) return;
  sequence_.close_list(list_->wrote());
  list_.reset();
}

// A quote is never a task box.
void ItemText::open_quote(WriteContext& context) {
  if (in_list_item()) return list_->open_quote(context);
  quote_first_ = blocks_++ == 0;
  sequence_.open_list(velmora::BlockQuote{});
  quote_ = std::make_unique<QuoteText>(inner_width_, context);
}

std::vector<Line> ItemText::add_to_quote(Block block, WriteContext& context) {
  if (in_list_item()) return from_list(list_->add_to_quote(std::move(block), context));
  return behind_marker(quote_->add(std::move(block), context), quote_first_, false);
}

std::vector<Line> ItemText::close_quote() {
  if (in_list_item()) return from_list(list_->close_quote());
  std::vector<Line> lines = behind_marker(quote_->finish(), quote_first_, false);
  sequence_.close_list(quote_->wrote());
  quote_.reset();
  return lines;
}

bool ItemText::in_list_item() const {
  return list_ != nullptr && list_->in_item();
}

std::vector<Line> ItemText::from_list(std::vector<Line> lines) {
  return behind_marker(std::move(lines), list_first_, false);
}

// Blocks that write nothing at the start of the item leave its first line
// to the next block: after them a blank line would end the item. A task box
// then stands alone on that line (behind it the block would be paragraph
// text), and the block follows on the next one.
std::vector<Line> ItemText::behind_marker(std::vector<Line> block_lines, bool first_block,
                                          bool paragraph) {
  std::vector<Line> lines;
  for (Line& line : block_lines) {
    if (at_first_ && is_blank(line.text)) {
      blank_start_ = true;
      continue;
    }
    // Text that starts like a task box stays text.
    if (at_first_ && paragraph && starts_like_task_box(line.text)) line.text.insert(0, 1, '\\');
    if (at_first_ && blank_start_ && task_) {
      line.text = prefix_ + "\n" + prefix_lines(line.text, indent_, indent_);
    } else {
      line.text = prefix_lines(line.text, at_first_ ? prefix_ : indent_, indent_);
    }
    if (first_block || at_first_) line.blank_before = false;
    at_first_ = false;
    lines.push_back(std::move(line));
  }
  return lines;
}

// An item without blocks is its marker alone; one whose blocks wrote only
// blank lines ends with its marker (and box) on a line of its own.
std::vector<Line> ItemText::finish() {
  std::vector<Line> lines;
  if (blocks_ == 0) lines.push_back(Line{prefix_, true});
  if (blocks_ > 0 && at_first_ && blank_start_) lines.push_back(Line{prefix_, false});
  return lines;
}

// A pipe table: the header row first, every row padded to the same number of
// cells and every cell to its column's display width, the columns' alignments
// in the separator line; caption and relative widths are not written.
TableText::TableText(std::vector<velmora::Alignment> alignments)
    : alignments_(std::move(alignments)) {}

void TableText::add(velmora::Row row, WriteContext& context) {
  if (row.size() > column_widths_.size()) column_widths_.resize(row.size(), 1);
  for (std::size_t column = 0; column < row.size(); ++column) {
    const std::string text = cell_text(std::move(row[column]), context);
    column_widths_[column] = std::max(column_widths_[column], display_width(text));
    cells_.push_back(text);
  }
  if (row_sizes_.empty() || row_sizes_.back().first != row.size()) {
    row_sizes_.emplace_back(row.size(), 0);
  }
  ++row_sizes_.back().second;
}

// A row with fewer cells than the table has columns is padded with empty
// ones.
bool TableText::append_next_row(std::string& out) {
  if (run_ == row_sizes_.size()) return false;
  const std::size_t cells = row_sizes_[run_].first;
  const std::size_t columns = column_widths_.size();
  if (written_ > 0) out += '\n';
  out += "| ";
  for (std::size_t column = 0; column < columns; ++column) {
    if (column > 0) out += " | ";
    const std::string_view text = column < cells ? cells_.next(cell_at_) : std::string_view();
    out += text;
    out.append(column_widths_[column] - display_width(text), ' ');
  }
  out += " |";
  if (written_ == 0) {
    out += "\n|";
    for (std::size_t column = 0; column < columns; ++column) {
      if (column > 0) out += '|';
      const velmora::Alignment alignment =
          column < alignments_.size() ? alignments_[column] : velmora::Alignment::AlignDefault;
      write_separator(alignment, column_widths_[column] + 2, out);
    }
    out += '|';
  }
  ++written_;
  if (++in_run_ == row_sizes_[run_].second) {
    ++run_;
    in_run_ = 0;
  }
  return true;
}

std::string format_table(velmora::Table table, WriteContext& context) {
  TableText text(std::move(*table.alignments));
  text.add(std::move(*table.header), context);
  for (velmora::Row& row : *table.rows) text.add(std::move(row), context);
  std::string out;
  while (text.append_next_row(out)) {
  }
  return out;
}

namespace {

// While it lives, the context is as it is between top-level blocks, where
// the definitions of notes are written.
class BetweenBlocks {
 public:
  explicit BetweenBlocks(WriteContext& context)
      : context_(context),
        saved_{context.at_document_start, context.in_table_cell, context.in_brackets,
               context.depth} {
    context.at_document_start = false;
    context.in_table_cell = false;
    context.in_brackets = false;
    context.depth = 0;
  }
  ~BetweenBlocks() {
    context_.at_document_start = saved_.at_document_start;
    context_.in_table_cell = saved_.in_table_cell;
    context_.in_brackets = saved_.in_brackets;
    context_.depth = saved_.depth;
  }
  BetweenBlocks(const BetweenBlocks&) = delete;
  BetweenBlocks& operator=(const BetweenBlocks&) = delete;

 private:
  struct Saved {
    bool at_document_start;
    bool in_table_cell;
    bool in_brackets;
    std::size_t depth;
  };
  WriteContext& context_;
  Saved saved_;
};

// The lines of notes that wait for a write are handed on this many at a
// time, so that a paragraph of very many notes never has them all as lines.
constexpr std::size_t NOTE_LINES_AT_ONCE = 256;

void give_queued_note_lines(const PackedTexts& queued, std::vector<Line>& lines,
                            const NoteLinesSink& give) {
  queued.for_each([&](std::string_view text) {
    lines.push_back(Line{std::string(text), true});
    if (lines.size() == NOTE_LINES_AT_ONCE) {
      give(lines);
      lines.clear();
    }
  });
}

}  // namespace

// A note that holds no note is formatted at once, as it would be after the
// block, and only its text kept; the lines of such notes queued one after
// another share one text. A note that holds notes waits as it is, its
// references numbered after those of the block: it is formatted from a copy,
// and a note met in that is not numbered but noted, the lines dropped.
void queue_note(WriteContext& context, std::uint64_t number, velmora::Blocks blocks) {
  // Blocks that hold no note are formatted from themselves, not a copy: a
  // long note is not held twice.
  const bool holds_note = velmora::visitor::any_inline(blocks, [](const velmora::Inline& inline_) {
    return std::holds_alternative<velmora::Note>(inline_);
  });
  std::vector<Line> formatted;
  {
    const BetweenBlocks between(context);
    context.formatting_queued_note = true;
    context.queued_note_holds_note = false;
    formatted = format_note(PendingNote{number, holds_note ? blocks : std::move(blocks)}, context);
    context.formatting_queued_note = false;
  }
  if (context.queued_note_holds_note) {
    context.notes.push_back(PendingNote{number, std::move(blocks)});
    return;
  }
  if (context.notes.empty() || context.notes.back().lines.empty()) context.notes.emplace_back();
  for (const Line& line : formatted) context.notes.back().lines.push_back(line.text);
}

void format_note_ahead(velmora::Block block, BlockSequence& sequence, NoteAhead& note,
                       WriteContext& context) {
  const BetweenBlocks between(context);
  context.formatting_queued_note = true;
  for (Line& line : sequence.format(std::move(block), NOTE_WIDTH, context)) {
    if (!note.first) {
      note.first = std::move(line.text);
    } else {
      note.rest.push_back(prefix_lines(line.text, NOTE_INDENT, NOTE_INDENT));
    }
  }
  context.formatting_queued_note = false;
}

// As format_note labels a note's first line, and as queue_note keeps the
// lines.
void queue_note_given_ahead(WriteContext& context, std::uint64_t number) {
  NoteAhead note = std::move(*std::exchange(context.note_given_ahead, std::nullopt));
  const std::string label = "[^" + std::to_string(number) + "]: ";
  if (context.notes.empty() || context.notes.back().lines.empty()) context.notes.emplace_back();
  context.notes.back().lines.push_back(note.first ? prefix_lines(*note.first, label, NOTE_INDENT)
                                                  : label.substr(0, label.size() - 1));
  if (!note.rest.empty()) {
    context.notes.push_back(PendingNote{.number = number, .lines = std::move(note.rest)});
  }
}

namespace {

constexpr std::string_view NOTE_AHEAD_FORMAT = "mirvel-note-ahead";

}  // namespace

void mark_note_ahead(velmora::Inlines& inlines) {
  struct FirstNote : velmora::visitor::MutVisitor {
    velmora::Note* note = nullptr;
    void visit_inline(velmora::Inline& inline_) override {
      if (note != nullptr) return;
      note = std::get_if<velmora::Note>(&inline_);
      if (note == nullptr) walk_inline(inline_);
    }
  } first;
  for (velmora::Inline& inline_ : inlines) first.visit_inline(inline_);
  if (first.note == nullptr || !first.note->content.empty()) {
    throw std::logic_error("a note given ahead without the note that stands for it");
  }
  first.note->content.emplace_back(velmora::RawBlock{std::string(NOTE_AHEAD_FORMAT), {}});
}

bool stands_for_note_ahead(const velmora::Note& note) {
  if (note.content.size() != 1) return false;
  const auto* raw = std::get_if<velmora::RawBlock>(&note.content.front());
  return raw != nullptr && *raw->format == NOTE_AHEAD_FORMAT;
}

// Takes every queued note out of the context and hands on its lines; notes
// these contents refer to are queued anew.
void write_pending_notes(WriteContext& context, const NoteLinesSink& give) {
  std::vector<PendingNote> taken = std::exchange(context.notes, {});
  std::vector<Line> lines;
  for (PendingNote& note : taken) {
    if (!note.lines.empty()) {
      give_queued_note_lines(note.lines, lines, give);
      note.lines.release();
    } else {
      for (Line& line : format_note(std::move(note), context)) lines.push_back(std::move(line));
    }
  }
  if (!lines.empty()) give(lines);
}

namespace {

std::vector<Line> format_items(std::vector<Blocks> items, ItemMarkers markers, std::int32_t width,
                               WriteContext& context) {
  std::vector<Line> lines;
  for (Blocks& item : items) {
    for (Line& line : format_item(std::move(item), markers.next(), width, context)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

}  // namespace

ItemMarkers::ItemMarkers(bool ordered, std::int64_t start, ListMarkers markers,
                         const FormatOptions& options)
    : ordered_(ordered),
      number_(static_cast<std::uint64_t>(start)),
      other_(markers == ListMarkers::Other),
      narrow_(options.narrow_indents) {}

ItemMarkers::ItemMarkers(const Block& list, ListMarkers markers, const FormatOptions& options)
    : ItemMarkers(std::holds_alternative<velmora::OrderedList>(list),
                  std::holds_alternative<velmora::OrderedList>(list)
                      ? std::get<velmora::OrderedList>(list).attributes.start
                      : 1,
                  markers, options) {}

// Item numbers are counted unsigned, so a negative start from Pandoc JSON
// wraps around instead of overflowing.
std::string ItemMarkers::next() {
  if (!ordered_) return std::string(1, other_ ? '*' : '-') + (narrow_ ? " " : "   ");
  const std::uint64_t number = number_++;
  return std::to_string(number) + (other_ ? ')' : '.') + (narrow_ || number >= 10 ? " " : "  ");
}

std::vector<Line> format_list(velmora::OrderedList list, std::int32_t width, WriteContext& context,
                              ListMarkers markers) {
  return format_items(std::move(list.items),
                      ItemMarkers(true, list.attributes.start, markers, context.options), width,
                      context);
}

std::vector<Line> format_list(velmora::BulletList list, std::int32_t width, WriteContext& context,
                              ListMarkers markers) {
  return format_items(std::move(list.items), ItemMarkers(false, 1, markers, context.options), width,
                      context);
}

std::string stringify_block(Block block, WriteContext& context) {
  const Nesting nesting(context);
  if (nesting.too_deep()) return {};
  const auto join_blocks = [&context](std::string& out, Blocks& blocks, bool& at_first) {
    for (Block& inner : blocks) {
      if (!at_first) out += ' ';
      out += stringify_block(std::move(inner), context);
      at_first = false;
    }
  };
  std::string out;
  bool at_first = true;
  if (auto* plain = std::get_if<velmora::Plain>(&block))
    return format_inlines(std::move(plain->content), context);
  if (auto* para = std::get_if<velmora::Para>(&block))
    return format_inlines(std::move(para->content), context);
  if (auto* header = std::get_if<velmora::Header>(&block))
    return format_inlines(std::move(header->content), context);
  if (auto* code = std::get_if<velmora::CodeBlock>(&block)) return std::move(code->text);
  if (auto* quote = std::get_if<velmora::BlockQuote>(&block))
    join_blocks(out, quote->content, at_first);
  if (auto* list = std::get_if<velmora::OrderedList>(&block)) {
    for (Blocks& item : list->items) join_blocks(out, item, at_first);
  }
  if (auto* list = std::get_if<velmora::BulletList>(&block)) {
    for (Blocks& item : list->items) join_blocks(out, item, at_first);
  }
  return out;
}

bool writes_text(const std::vector<Line>& lines) {
  return std::any_of(lines.begin(), lines.end(),
                     [](const Line& line) { return !is_blank(line.text); });
}

}  // namespace mirvel::formatter
