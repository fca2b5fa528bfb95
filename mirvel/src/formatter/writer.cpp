#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"
#include "mirvel/formatter/list_text.hpp"
#include "mirvel/formatter/paragraph.hpp"
#include "mirvel/formatter/quote_text.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::formatter {
namespace {

using velmora::Block;
using velmora::Blocks;
using velmora::Inline;
using velmora::Inlines;
using velmora::is_ascii_digit;
using velmora::is_ascii_letter;

constexpr std::int32_t DOCUMENT_WIDTH = 80;
constexpr std::size_t MIN_FENCE = 3;
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A heading of any level above six reads back as a paragraph; the cap only
// keeps an absurd level from Pandoc JSON from allocating a huge run of "#".
constexpr std::int64_t MAX_HEADING_LEVEL = 100;

// Digits of a line that starts like an ordered list marker, else 0: digits,
// "." or ")", then a blank or the end of the line. The parenthesis and the
// bare number matter as much as "1. ": "1) x" and "1." alone start lists too.
std::size_t list_number_digits(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && is_ascii_digit(line[digits])) ++digits;
  if (digits == 0 || digits == line.size()) return 0;
  if (line[digits] != '.' && line[digits] != ')') return 0;
  const std::size_t after = digits + 1;
  return after == line.size() || line[after] == ' ' || line[after] == '\t' ? digits : 0;
}

// Whether a line is a thematic break of underscores: three or more, with
// nothing but blanks among them.
bool is_underscore_break(std::string_view line) {
  std::size_t count = 0;
  for (const char c : line) {
    if (c == '_') {
      ++count;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return count >= 3;
}

// Whether a line of a formula written between "$$" lines could start a
// block of its own and so end the paragraph that holds the formula: a list
// marker, a heading, quote, fence, HTML block, table row, thematic break or
// footnote definition, a heading underline, or a TeX bracket line (which the
// reader takes as a "$$" line). An underscore starts a block only as a
// break: a subscript such as "_1" stays as written.
bool formula_line_starts_block(std::string_view line) {
  const std::string_view s = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
  if (s.empty()) return false;
  constexpr std::string_view BLOCK_STARTS = "*+-#>|:<";
  const std::string_view bare = unicode_text::trim_end(s);
  return BLOCK_STARTS.find(s[0]) != std::string_view::npos || list_number_digits(s) > 0 ||
         is_underscore_break(s) || s.find_first_not_of('=') == std::string_view::npos ||
         s.starts_with("```") || s.starts_with("~~~") || s.starts_with("[^") || bare == "\\[" ||
         bare == "\\]";
}

// Whether the inlines are formulas only, up to line breaks at the end (which
// are dropped): their lines are kept from starting blocks, and display math
// alone among them goes between "$$" lines.
bool is_lone_formula(const Inlines& inlines) {
  auto end = inlines.end();
  while (end != inlines.begin() && std::holds_alternative<velmora::LineBreak>(*(end - 1))) --end;
  return end != inlines.begin() && std::all_of(inlines.begin(), end, [](const Inline& element) {
           return std::holds_alternative<velmora::Math>(element);
         });
}

std::string format_header(velmora::Header& header, WriteContext& context) {
  const std::int64_t level = std::clamp<std::int64_t>(header.level, 1, MAX_HEADING_LEVEL);
  std::string text = replaced(format_inlines(std::move(header.content), context), HARD_BREAK, " ");
  std::string out(static_cast<std::size_t>(level), '#');
  out += ' ';
  out += text_with_blank_ends(std::move(text));
  return out;
}

std::string format_code_block(const velmora::CodeBlock& code, std::int32_t width,
                              const WriteContext& context) {
  // The reader takes backslash escapes and character references in the info
  // string: a backslash before punctuation and an "&" that starts a
  // reference are escaped.
  std::string info;
  for (const std::string& cls : code.attr->classes) {
    if (!info.empty()) info += ' ';
    for (std::size_t i = 0; i < cls.size(); ++i) {
      if (cls[i] == '&' && character_reference_length(std::string_view(cls).substr(i)) > 0) {
        info += "&amp;";
        continue;
      }
      if (cls[i] == '\\' && i + 1 < cls.size() && is_ascii_punctuation(cls[i + 1])) info += '\\';
      info += cls[i];
    }
  }
  std::string_view body = code.text;
  while (!body.empty() && body.back() == '\n') body.remove_suffix(1);

  std::string opening;
  std::string closing;
  // A backquote fence cannot carry an info string holding a backquote; such a
  // block keeps its info under a tilde fence.
  if (context.options.code_backticks && info.find('`') == std::string::npos) {
    // Longer than any run of backquotes in the code, so none of them closes it.
    closing.assign(std::max(MIN_FENCE, longest_run(body, '`') + 1), '`');
    opening = closing + info;
  } else {
    // The tilde fence fills the width; it never gets shorter than three, nor
    // than a run of tildes in the code, so the block still reads back as code
    // when deep nesting or a long info string leave no room.
    const std::size_t shortest = std::max(MIN_FENCE, longest_run(body, '~') + 1);
    const std::size_t room = width > 0 ? static_cast<std::size_t>(width) : 0;
    closing.assign(std::max(room, shortest), '~');
    if (info.empty()) {
      opening = closing;
    } else {
      const std::size_t run = room > info.size() + 1 ? room - info.size() - 1 : 0;
      opening.assign(std::max(run, shortest), '~');
      opening += ' ';
      opening += info;
    }
  }
  std::string out;
  out.reserve(opening.size() + body.size() + closing.size() + 2);
  out += opening;
  out += '\n';
  // An empty block has no line between its fences.
  if (!body.empty()) {
    out += body;
    out += '\n';
  }
  out += closing;
  return out;
}

// One Line for the whole quote: every physical line of its inner blocks
// behind ">   ", and a ">" line between two inner blocks, so that the
// blocks read back as one quote (a blank line without ">" would end it).
// Lists inside a quote are written loose. A quote without blocks is a ">"
// line alone, which reads back as an empty quote; one whose blocks write
// nothing (content nested beyond the limit among them) is left out with them.
std::vector<Line> format_block_quote(Blocks blocks, std::int32_t width, WriteContext& context) {
  if (blocks.empty()) return one_line(">");
  std::string text;
  BlockSequence sequence;
  for (Block& inner : blocks) {
    for (Line& line : sequence.format(std::move(inner), width - QUOTE_INDENT, context)) {
      if (!is_blank(line.text)) text += quoted(line.text, text.empty());
    }
  }
  std::vector<Line> lines;
  if (!text.empty()) lines.push_back(Line{std::move(text), true});
  return lines;
}

struct BlockFormatter {
  std::int32_t width;
  WriteContext& context;

  std::vector<Line> operator()(velmora::Plain& plain) {
    return one_line(format_paragraph(std::move(plain.content), width, context));
  }
  std::vector<Line> operator()(velmora::Para& para) {
    return one_line(format_paragraph(std::move(para.content), width, context));
  }
  std::vector<Line> operator()(velmora::Header& header) {
    return one_line(format_header(header, context));
  }
  std::vector<Line> operator()(velmora::CodeBlock& code) {
    return one_line(format_code_block(code, width, context));
  }
  std::vector<Line> operator()(velmora::RawBlock& raw) {
    if (context.at_document_start && *raw.format == "yaml") {
      return one_line("---\n" + raw.text + "\n---");
    }
    return one_line(std::move(raw.text));
  }
  std::vector<Line> operator()(velmora::BlockQuote& quote) {
    return format_block_quote(std::move(quote.content), width, context);
  }
  std::vector<Line> operator()(velmora::OrderedList& list) {
    return format_list(std::move(list), width, context);
  }
  std::vector<Line> operator()(velmora::BulletList& list) {
    return format_list(std::move(list), width, context);
  }
  std::vector<Line> operator()(velmora::HorizontalRule&) { return one_line("***"); }
  std::vector<Line> operator()(velmora::Table& table) {
    return one_line(format_table(std::move(table), context));
  }
  // Not written, with everything inside them.
  std::vector<Line> operator()(velmora::LineBlock&) { return {}; }
  std::vector<Line> operator()(velmora::DefinitionList&) { return {}; }
  std::vector<Line> operator()(velmora::Div&) { return {}; }
  std::vector<Line> operator()(velmora::Null&) { return {}; }
};

}  // namespace

// Paragraph lines get a backslash in front of a leading "+" or "-" and of a
// line of "=" alone, and before the period or parenthesis after a leading
// number; lines of a lone formula that could start a block get "{}" in front
// instead, which TeX ignores.
std::string escape_line_starts(std::string_view text, bool lone_math) {
  std::string out;
  out.reserve(text.size() + 8);
  bool at_first = true;
  for_each_physical_line(text, [&](std::string_view line) {
    if (!at_first) out += '\n';
    at_first = false;
    const std::size_t digits = list_number_digits(line);
    const bool marker_like =
        !line.empty() &&
        (line[0] == '+' || line[0] == '-' || line.find_first_not_of('=') == std::string_view::npos);
    if (lone_math) {
      // A blank line would end the paragraph, and so the formula.
      if (formula_line_starts_block(line) || is_blank(line)) out += "{}";
      out += line;
    } else if (marker_like) {
      out += '\\';
      out += line;
    } else if (digits > 0) {
      out.append(line, 0, digits);
      out += '\\';
      out.append(line, digits);
    } else {
      out += line;
    }
  });
  return out;
}

std::optional<bool> starts_like_definition(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] != '[') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '[') {
      return false;
    } else if (text[i] == ']') {
      if (i + 1 == text.size()) return std::nullopt;
      return text[i + 1] == ':';
    }
  }
  return std::nullopt;
}

bool is_blank(std::string_view text) {
  return unicode_text::trim(text).empty();
}

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, pos)) {
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos);
  return out;
}

// The text with `first` in front of its first physical line and `rest` in
// front of every other one, empty ones included.
std::string prefix_lines(std::string_view text, std::string_view first, std::string_view rest) {
  std::string out;
  out.reserve(text.size() + first.size() + rest.size() * 4);
  bool at_first = true;
  for_each_physical_line(text, [&](std::string_view line) {
    if (!at_first) out += '\n';
    out += at_first ? first : rest;
    out += line;
    at_first = false;
  });
  return out;
}

std::vector<Line> one_line(std::string text) {
  std::vector<Line> lines;
  lines.push_back(Line{std::move(text), true});
  return lines;
}

std::string format_paragraph(Inlines inlines, std::int32_t width, WriteContext& context,
                             FormulaBlock formula_block) {
  const bool lone_math = formula_block == FormulaBlock::Allowed && is_lone_formula(inlines);
  const std::string guarded =
      text_with_blank_ends(write_inlines(std::move(inlines), context, lone_math));
  std::string_view text = guarded;
  std::string wrapped;
  if (context.options.wrap && !lone_math) {
    wrapped = wrap(text, std::max(width, MIN_WRAP_WIDTH));
    text = wrapped;
  }
  std::string escaped = escape_line_starts(text, lone_math);
  if (!lone_math && starts_like_definition(escaped).value_or(false)) escaped.insert(0, 1, '\\');
  return escaped;
}

// The text goes on in pieces of about this size, so that small blocks are
// not handed on one by one.
constexpr std::size_t HAND_ON_SIZE = std::size_t{1} << 20;

Writer::Writer(FormatOptions options, TextSink write)
    : context_(options), write_(std::move(write)) {}

Writer::~Writer() = default;

void Writer::add(velmora::Block block) {
  if (std::exchange(note_to_mark_, false)) {
    auto* paragraph = std::get_if<velmora::Para>(&block);
    if (paragraph == nullptr)
      throw std::logic_error("a note given ahead of a block not a paragraph");
    mark_note_ahead(paragraph->content);
  }
  std::vector<Line> lines = blocks_.format(std::move(block), DOCUMENT_WIDTH, context_);
  context_.at_document_start = false;
  append(lines);
  append_pending_notes();
}

void Writer::open_list(const Block& list) {
  list_ = std::make_unique<ListText>(list, blocks_.open_list(list), DOCUMENT_WIDTH, context_);
}

void Writer::add_list_item(Blocks item) {
  append(list_->add_item(std::move(item), context_));
  context_.at_document_start = false;
}

void Writer::open_list_item() {
  list_->open_item();
}

void Writer::add_to_list_item(Block block) {
  append(list_->add_to_item(std::move(block), context_));
}

void Writer::close_list_item() {
  append(list_->close_item());
  context_.at_document_start = false;
}

void Writer::open_item_list(const Block& list) {
  list_->open_list(list, context_);
}

void Writer::add_item_list_item(Blocks item) {
  append(list_->add_item(std::move(item), context_));
}

void Writer::close_item_list() {
  list_->close_inner_list();
}

void Writer::open_item_quote() {
  list_->open_quote(context_);
}

void Writer::add_to_item_quote(Block block) {
  append(list_->add_to_quote(std::move(block), context_));
}

void Writer::close_item_quote() {
  append(list_->close_quote());
}

void Writer::close_list() {
  blocks_.close_list(list_->wrote());
  list_.reset();
  append_pending_notes();
}

// A quote of the document formatted as format_block formats it.
struct Writer::OpenQuote {
  explicit OpenQuote(WriteContext& context) : text(DOCUMENT_WIDTH, context) {}

  QuoteText text;
  std::unique_ptr<ListText> list;    // a list of it given an item at a time
  std::unique_ptr<QuoteText> inner;  // a quote of it given a block at a time
};

// A quote opens and closes in the document's sequence as a block does.
void Writer::open_quote() {
  blocks_.open_list(velmora::BlockQuote{});
  quote_ = std::make_unique<OpenQuote>(context_);
}

void Writer::add_to_quote(Block block) {
  append(quote_->text.add(std::move(block), context_));
}

// The list takes its markers in the quote's sequence of blocks, as the
// sequence formats a list; a list given while it is open is among the
// blocks of its innermost open item.
void Writer::open_quote_list(const Block& list) {
  if (quote_->list != nullptr) return quote_->list->open_list(list, context_);
  quote_->list = std::make_unique<ListText>(list, quote_->text.open_list(list),
                                            quote_->text.inner_width(), context_);
}

void Writer::add_quote_list_item(Blocks item) {
  append(quote_->text.quote(quote_->list->add_item(std::move(item), context_)));
}

void Writer::open_quote_list_item() {
  quote_->list->open_item();
}

void Writer::add_to_quote_list_item(Block block) {
  append(quote_->text.quote(quote_->list->add_to_item(std::move(block), context_)));
}

void Writer::close_quote_list_item() {
  append(quote_->text.quote(quote_->list->close_item()));
}

void Writer::open_quote_item_quote() {
  quote_->list->open_quote(context_);
}

void Writer::add_to_quote_item_quote(Block block) {
  append(quote_->text.quote(quote_->list->add_to_quote(std::move(block), context_)));
}

void Writer::close_quote_item_quote() {
  append(quote_->text.quote(quote_->list->close_quote()));
}

void Writer::close_quote_list() {
  if (quote_->list->close_inner_list()) return;
  quote_->text.close_list(quote_->list->wrote());
  quote_->list.reset();
}

// The inner quote opens and closes in the quote's sequence as a block does.
void Writer::open_inner_quote() {
  quote_->text.open_list(velmora::BlockQuote{});
  quote_->inner = std::make_unique<QuoteText>(quote_->text.inner_width(), context_);
}

void Writer::add_to_inner_quote(Block block) {
  append(quote_->text.quote(quote_->inner->add(std::move(block), context_)));
}

void Writer::close_inner_quote() {
  append(quote_->text.quote(quote_->inner->finish()));
  quote_->text.close_list(quote_->inner->wrote());
  quote_->inner.reset();
}

void Writer::close_quote() {
  append(quote_->text.finish());
  blocks_.close_list(quote_->text.wrote());
  quote_.reset();
  context_.at_document_start = false;
  append_pending_notes();
}

// A table of the document formatted as format_block formats it, its depth
// held while it is open.
struct Writer::OpenTable {
  OpenTable(WriteContext& context, const velmora::Table& table)
      : nesting(context), text(*table.alignments) {}

  Nesting nesting;
  TableText text;
};

void Writer::open_table(const velmora::Table& table) {
  table_ = std::make_unique<OpenTable>(context_, table);
}

void Writer::add_table_row(velmora::Row row) {
  table_->text.add(std::move(row), context_);
}

// Written as add() writes the table's one line, a row at a time, and ends a
// run of lists as any block does.
void Writer::close_table() {
  if (wrote_any_) write("\n");
  std::string row;
  while (table_->text.append_next_row(row)) {
    write(row);
    row.clear();
  }
  write("\n");
  previous_blank_before_ = true;
  table_.reset();
  context_.at_document_start = false;
  blocks_.interrupt();
  append_pending_notes();
}

// The notes the block or paragraph just written references follow it, and
// end a run of lists as a block that interrupts them does.
void Writer::append_pending_notes() {
  bool noted = false;
  write_pending_notes(context_, [this, &noted](std::vector<Line>& lines) {
    noted = true;
    append(lines);
  });
  if (noted) blocks_.interrupt();
}

void Writer::open_paragraph() {
  paragraph_ = std::make_unique<ParagraphStream>(context_, DOCUMENT_WIDTH);
  paragraph_started_ = false;
}

void Writer::add_to_paragraph(Inlines inlines) {
  if (std::exchange(note_to_mark_, false)) mark_note_ahead(inlines);
  write_paragraph_text(paragraph_->add(std::move(inlines)));
}

// Ends the paragraph as add() ends a block: a paragraph that wrote some text
// ends a run of lists, as a block that interrupts them does, and the notes
// it references follow it.
void Writer::close_paragraph() {
  write_paragraph_text(paragraph_->finish());
  paragraph_.reset();
  context_.at_document_start = false;
  if (paragraph_started_) {
    write("\n");
    previous_blank_before_ = true;
    blocks_.interrupt();
  }
  append_pending_notes();
}

void Writer::open_note() {
  note_.emplace();
}

void Writer::add_to_note(Blocks blocks) {
  for (Block& block : blocks)
    format_note_ahead(std::move(block), note_->blocks, note_->text, context_);
}

void Writer::close_note() {
  context_.note_given_ahead = std::move(note_->text);
  note_.reset();
  note_to_mark_ = true;
}

void Writer::finish() && {
  // Notes referred to from the notes of the last block have no next block to
  // follow; they (and the notes they refer to in turn) go at the end.
  while (!context_.notes.empty()) append_pending_notes();
  flush();
}

// Writes the Lines that are not blank: each after a blank line, except a
// list line that follows another directly when lists are tight and a Line
// that continues another. The text never starts with a blank line.
void Writer::append(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (is_blank(line.text)) continue;
    const bool follows_directly = line.continues || (context_.options.tight_lists &&
                                                     !line.blank_before && !previous_blank_before_);
    if (wrote_any_ && !follows_directly) write("\n");
    write(line.text);
    write("\n");
    if (!line.continues) previous_blank_before_ = line.blank_before;
  }
}

// The text of the open paragraph, which is preceded by a blank line once it
// writes any.
void Writer::write_paragraph_text(std::string_view text) {
  if (text.empty()) return;
  if (!paragraph_started_ && wrote_any_) write("\n");
  paragraph_started_ = true;
  write(text);
}

void Writer::write(std::string_view text) {
  if (text.empty()) return;
  wrote_any_ = true;
  if (pending_.size() + text.size() < HAND_ON_SIZE) {
    pending_ += text;
    return;
  }
  // The start of the whole text is looked at for a byte-order mark: the text
  // that makes it goes on with the pending text.
  if (!handed_on_ && pending_.size() < BYTE_ORDER_MARK.size()) {
    pending_ += text;
    flush();
    return;
  }
  // A long text goes on as it stands, not copied.
  flush();
  write_(text);
}

void Writer::flush() {
  if (pending_.empty()) return;
  // The reader drops a byte-order mark at the start of the text; one that
  // belongs to the text is kept as a character reference.
  if (!handed_on_ && pending_.starts_with(BYTE_ORDER_MARK)) {
    pending_.replace(0, BYTE_ORDER_MARK.size(), "&#xFEFF;");
  }
  handed_on_ = true;
  write_(pending_);
  // The room a long text took at the start is not kept.
  if (pending_.capacity() > 2 * HAND_ON_SIZE) {
    std::string().swap(pending_);
  } else {
    pending_.clear();
  }
}

std::vector<Line> BlockSequence::format(Block block, std::int32_t width, WriteContext& context) {
  const bool bullets = std::holds_alternative<velmora::BulletList>(block);
  const bool other = open_list(block) == ListMarkers::Other;
  std::vector<Line> lines;
  if (!other) {
    lines = format_block(std::move(block), width, context);
  } else if (const Nesting nesting(context); !nesting.too_deep()) {
    lines = bullets ? format_list(std::move(std::get<velmora::BulletList>(block)), width, context,
                                  ListMarkers::Other)
                    : format_list(std::move(std::get<velmora::OrderedList>(block)), width, context,
                                  ListMarkers::Other);
  }
  close_list(writes_text(lines));
  return lines;
}

// Any block opens and closes as a list would; only lists take other markers.
ListMarkers BlockSequence::open_list(const Block& list) {
  open_list_ = std::holds_alternative<velmora::BulletList>(list)    ? ListKind::Bullet
               : std::holds_alternative<velmora::OrderedList>(list) ? ListKind::Ordered
                                                                    : ListKind::None;
  open_took_other_ = open_list_ != ListKind::None && open_list_ == last_list_ && !last_took_other_;
  return open_took_other_ ? ListMarkers::Other : ListMarkers::First;
}

void BlockSequence::close_list(bool wrote) {
  if (!wrote) return;
  last_list_ = open_list_;
  last_took_other_ = open_took_other_;
}

std::vector<Line> format_block(Block block, std::int32_t width, WriteContext& context) {
  const Nesting nesting(context);
  if (nesting.too_deep()) return {};
  return std::visit(BlockFormatter{width, context}, block);
}

}  // namespace mirvel::formatter
