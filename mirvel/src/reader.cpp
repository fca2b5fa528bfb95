#include "mirvel/reader.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mirvel/failure.hpp"
#include "mirvel/marks/item_table.hpp"
#include "mirvel/reader/mapped_store.hpp"
#include "mirvel/reader/paragraphs.hpp"

namespace mirvel::reader {
namespace {

// Word numbers list levels 0 to 8; deeper levels, which only crafted
// numbering defines, are read as the deepest, so that nesting stays bounded.
constexpr std::uint64_t MAX_LIST_LEVEL = 8;

std::vector<velmora::Blocks>& items_of(velmora::Block& list) {
  if (auto* ordered = std::get_if<velmora::OrderedList>(&list)) return ordered->items;
  return std::get<velmora::BulletList>(list).items;
}

// Nests list parts into lists with a stack of open lists (innermost last)
// and hands each top-level block to `emit` once it is complete. A list is
// opened at the level of the item that opens it and nests inside the item
// open at a level above it: a paragraph numbered at a deep level with no
// item open above it opens a list of its own, not empty lists for the
// levels it does not show.
class ListNesting {
 public:
  ListNesting(const BlockSink& emit, std::map<std::uint64_t, std::uint64_t>& counters)
      : emit_(emit), counters_(counters) {}

  void add(Part part) {
    if (!stack_.empty() && part.role == Part::Role::Block && is_empty_paragraph(part.block)) {
      ++held_empty_;
      return;
    }
    if (held_empty_ > 0) release_empty(part);
    if (held_heading_) release_heading(part);
    if (part.role == Part::Role::Item && std::holds_alternative<velmora::Header>(part.block) &&
        !part.opens_item && !continues_open_list(part)) {
      held_heading_ = std::move(part);
      return;
    }
    switch (part.role) {
      case Part::Role::Item:
        add_item(std::move(part));
        break;
      case Part::Role::Block:
        close_lists();
        emit_(std::move(part.block));
        break;
      case Part::Role::Continuation:
        if (part.at_level) close_deeper_than(std::min(part.level, MAX_LIST_LEVEL));
        if (part.indented) close_indented_beyond(part.indent);
        if (part.quote_text && part.new_quote == 0 && add_to_open_quote(part.block)) break;
        add_to_open_item(std::move(part.block));
        break;
    }
  }

  void finish() {
    if (held_empty_ > 0) {
      Part none;
      release_empty(none);
    }
    if (held_heading_) {
      Part none;
      release_heading(none);
    }
    close_lists();
  }

 private:
  struct OpenList {
    velmora::Block* list;
    std::uint64_t level;   // the list level of its items
    std::uint64_t num_id;  // the numbering instance that opened it
    std::int32_t indent;   // the indentation of its last item's text
  };

  // A numbered heading is a heading, outside any list, as a word processor
  // numbers its chapter headings; it opens a list item where the writer's
  // mark says so, and in a package without the mark as the writer wrote a
  // heading that opens one: followed by a paragraph of the item (a paragraph
  // of a list level without a marker), or as a later item of a list still
  // open. Such a heading waits for the part after it, `next`.
  void release_heading(const Part& next) {
    Part heading = std::move(*held_heading_);
    held_heading_.reset();
    if (next.role == Part::Role::Continuation && next.at_level) {
      add_item(std::move(heading));
      return;
    }
    close_lists();
    emit_(std::move(heading.block));
  }

  static bool is_empty_paragraph(const velmora::Block& block) {
    const auto* para = std::get_if<velmora::Para>(&block);
    return para != nullptr && para->content.empty();
  }

  // Empty paragraphs between the items of one list, as Word users leave
  // them: Word shows an item of a deeper level after them under the item
  // before. They wait for the part after them, `next`: such an item drops
  // them, as Markdown has no empty paragraph to keep, and nests; anything
  // else closes the lists (an item of the same level starts a list of its
  // own, which numbers on), and they follow.
  void release_empty(const Part& next) {
    const std::uint64_t count = held_empty_;
    held_empty_ = 0;
    const std::uint64_t level = std::min(next.level, MAX_LIST_LEVEL);
    const bool nests =
        next.role == Part::Role::Item && std::ranges::any_of(stack_, [&](const OpenList& open) {
          return open.num_id == next.num_id && open.level < level;
        });
    if (nests) return;
    close_lists();
    for (std::uint64_t i = 0; i < count; ++i) emit_(velmora::Para{});
  }

  bool continues_open_list(const Part& item) const {
    const std::uint64_t level = std::min(item.level, MAX_LIST_LEVEL);
    return std::ranges::any_of(stack_, [&](const OpenList& open) {
      return open.level == level && open.num_id == item.num_id;
    });
  }

  void close_lists() {
    stack_.clear();
    if (top_list_) emit_(std::move(*top_list_));
    top_list_.reset();
  }

  // Closes the lists open deeper than `level`, so that the item open at or
  // above it is the innermost.
  void close_deeper_than(std::uint64_t level) {
    while (!stack_.empty() && stack_.back().level > level) stack_.pop_back();
  }

  // An indented paragraph without numbering continues the innermost item
  // whose text it is indented as far as; the items indented further are
  // closed, and when there is none, every list is: the indented code after
  // a caption numbered at a deep level stays out of its list.
  void close_indented_beyond(std::int32_t indent) {
    while (!stack_.empty() && stack_.back().indent > indent) stack_.pop_back();
    if (stack_.empty()) close_lists();
  }

  // Quote paragraphs in a row in one item are paragraphs of one quote, as
  // outside lists: the quote's paragraph joins the quote that ends the open
  // item, if one does.
  bool add_to_open_quote(velmora::Block& quote) {
    if (stack_.empty()) return false;
    auto& items = items_of(*stack_.back().list);
    if (items.empty() || items.back().empty()) return false;
    auto* last = std::get_if<velmora::BlockQuote>(&items.back().back());
    auto* paragraph = std::get_if<velmora::BlockQuote>(&quote);
    if (last == nullptr || paragraph == nullptr) return false;
    for (velmora::Block& block : paragraph->content) last->content.push_back(std::move(block));
    return true;
  }

  // Appends the block to the last item of the innermost list, or makes it
  // the list's first item; a block outside any list is top-level.
  void add_to_open_item(velmora::Block block) {
    if (stack_.empty()) {
      emit_(std::move(block));
      return;
    }
    auto& items = items_of(*stack_.back().list);
    if (items.empty()) items.emplace_back();
    items.back().push_back(std::move(block));
  }

  // Whether an item of the open list's level goes on in that list: it is of
  // the same kind, and its numbering instance is the list's or does not
  // restart the numbers (two lists side by side, each numbered on its own,
  // stay two).
  static bool continues_list(const OpenList& open, const Part& item) {
    return std::holds_alternative<velmora::OrderedList>(*open.list) == item.ordered &&
           (open.num_id == item.num_id || !item.restarts);
  }

  void add_item(Part incoming) {
    const std::uint64_t level = std::min(incoming.level, MAX_LIST_LEVEL);
    close_deeper_than(level);
    if (!stack_.empty() && stack_.back().level == level &&
        !continues_list(stack_.back(), incoming)) {
      stack_.pop_back();
    }
    // A top-level ordered list whose numbering instance numbered an earlier
    // list counts on from it; any other starts where its level says.
    std::uint64_t start = incoming.start;
    if (level == 0 && incoming.ordered) {
      const auto counter = counters_.find(incoming.num_id);
      if (counter != counters_.end()) start = counter->second + 1;
      counters_[incoming.num_id] = start;
    }
    if (stack_.empty() || stack_.back().level < level) {
      open_list(incoming.ordered, start, level, incoming.num_id);
    }
    stack_.back().indent = incoming.indent;
    items_of(*stack_.back().list).emplace_back().push_back(std::move(incoming.block));
  }

  void open_list(bool ordered, std::uint64_t start, std::uint64_t level, std::uint64_t num_id) {
    velmora::Block list = velmora::BulletList{};
    if (ordered) {
      velmora::ListAttributes attributes;
      attributes.start = static_cast<std::int64_t>(start);
      list = velmora::OrderedList{attributes, {}};
    }
    if (!stack_.empty()) {
      add_to_open_item(std::move(list));
      auto& item = items_of(*stack_.back().list).back();
      stack_.push_back({&item.back(), level, num_id, 0});
      return;
    }
    // A new top-level list: the one before it, if any, is complete.
    close_lists();
    top_list_ = std::move(list);
    stack_.push_back({&*top_list_, level, num_id, 0});
  }

  const BlockSink& emit_;
  // The top-level list still open. Each open list lives in the last item of
  // the list before it on the stack; only the innermost list grows, so the
  // pointers to the others stay valid. The levels of the stack rise from the
  // outside in, so it holds no more lists than there are levels.
  std::optional<velmora::Block> top_list_;
  std::vector<OpenList> stack_;
  std::map<std::uint64_t, std::uint64_t>& counters_;
  std::optional<Part> held_heading_;
  std::uint64_t held_empty_ = 0;
};

// Quotes nested deeper than this, which only crafted indentation gives, are
// read as this deep, so that nesting stays bounded.
constexpr std::uint64_t MAX_QUOTE_DEPTH = 8;

using PartSink = std::function<void(Part)>;

// Places the parts that stand in quotes into their quotes, each at the depth
// its indentation gives, their lists nested inside the quote; hands every
// other part, and each quote once it is complete, to `next`. A quote
// paragraph opens a quote; a block indented by whole quote steps joins the
// quotes only while one is open, so that the indented code and lists of
// other documents stay where they are, unless it carries the writer's quote
// mark, with which a quote's first block (code, a heading, a list, an inner
// quote) opens the quote itself. Quote paragraphs in a row at one depth are
// paragraphs of one quote, as a quotation of several paragraphs is written;
// any block outside the quotes closes them.
class QuoteNesting {
 public:
  QuoteNesting(const PartSink& next, std::map<std::uint64_t, std::uint64_t>& counters)
      : next_(next), counters_(counters) {}

  void add(Part part) {
    if (open_.empty() && part.role == Part::Role::Continuation && part.at_level &&
        !part.quote_text && part.quote_depth > 0) {
      // A block of a quote inside a list item (code, a heading) stays in the
      // item, in its quote there.
      for (std::uint64_t d = std::min(part.quote_depth, MAX_QUOTE_DEPTH); d > 0; --d) {
        velmora::Blocks content;
        content.push_back(std::move(part.block));
        part.block = velmora::BlockQuote{std::move(content)};
      }
      part.quote_text = true;
      part.quote_depth = 0;
      next_(std::move(part));
      return;
    }
    if (part.quote_text && part.role != Part::Role::Block) {
      // A quote in a list item stays in the item, in the open quote's list.
      if (open_.empty()) {
        next_(std::move(part));
      } else {
        add_inside(std::move(part));
      }
      return;
    }
    const std::uint64_t depth = std::min(part.quote_depth, MAX_QUOTE_DEPTH);
    const bool opens = part.quote_marked || (part.quote_text && depth == 1);
    if (depth == 0 || (open_.empty() && !opens)) {
      close_to(0);
      next_(std::move(part));
      return;
    }
    // A new quote closes the one before it, and the quotes inside that.
    close_to(part.new_quote > 0 ? std::min(part.new_quote, depth) - 1 : depth);
    open_to(depth);
    add_inside(part.quote_text ? text_of(std::move(part)) : std::move(part));
  }

  void finish() { close_to(0); }

 private:
  struct Open {
    velmora::Blocks content;
    BlockSink gather;
    std::optional<ListNesting> lists;
  };

  // The paragraph of a quote paragraph's quote, as a block of its own.
  static Part text_of(Part part) {
    auto& quote = std::get<velmora::BlockQuote>(part.block);
    return block_part(std::move(quote.content.front()));
  }

  void add_inside(Part part) { open_.back()->lists->add(std::move(part)); }

  void open_to(std::uint64_t depth) {
    while (open_.size() < depth) {
      auto& open = *open_.emplace_back(std::make_unique<Open>());
      open.gather = [&open](velmora::Block block) { open.content.push_back(std::move(block)); };
      open.lists.emplace(open.gather, counters_);
    }
  }

  void close_to(std::uint64_t depth) {
    while (open_.size() > depth) {
      open_.back()->lists->finish();
      Part quote = block_part(velmora::BlockQuote{std::move(open_.back()->content)});
      open_.pop_back();
      if (open_.empty()) {
        next_(std::move(quote));
      } else {
        add_inside(std::move(quote));
      }
    }
  }

  const PartSink& next_;
  std::map<std::uint64_t, std::uint64_t>& counters_;
  std::vector<std::unique_ptr<Open>> open_;
};

bool is_yaml(const velmora::Block& block) {
  const auto* raw = std::get_if<velmora::RawBlock>(&block);
  return raw != nullptr && *raw->format == "yaml";
}

// Joins the metadata paragraphs at the start into one front-matter block
// before handing the blocks on.
class FrontMatter {
 public:
  explicit FrontMatter(const BlockSink& emit) : emit_(emit) {}

  void add(velmora::Block block) {
    if (at_start_ && is_yaml(block)) {
      if (count_ > 0) text_ += '\n';
      text_ += std::get<velmora::RawBlock>(block).text;
      ++count_;
      return;
    }
    finish();
    emit_(std::move(block));
  }

  void finish() {
    if (!at_start_) return;
    at_start_ = false;
    if (count_ > 0) emit_(velmora::RawBlock{"latex", "---\n" + text_ + "\n---"});
  }

 private:
  const BlockSink& emit_;
  bool at_start_ = true;
  std::size_t count_ = 0;
  std::string text_;
};

// A bottom border that is drawn: one whose value says there is none ("nil",
// "none") or whose width is zero is no rule.
bool has_bottom_border(const el::paragraph::Paragraph& paragraph) {
  const auto& borders = paragraph.property.borders;
  if (!borders || !borders->bottom) return false;
  using ooxpack::types::border_type::BorderType;
  const auto type = borders->bottom->border_type;
  return type != BorderType::Nil && type != BorderType::None && borders->bottom->size > 0;
}

// Turns the body's parts into top-level blocks handed to `emit` in order:
// lists nested, front matter merged, links to heading bookmarks rewritten.
// While the body has no link into itself, each block is handed on as soon as
// it is complete, so that the converted body is never held whole; from the
// first such link on, the blocks wait for the end of the body, when the id
// of every heading is known. What is handed on is only gathered by the
// caller, so a failure later in the body still leaves nothing behind.
class Assembly {
 public:
  Assembly(ReadContext& ctx, const BlockSink& emit)
      : ctx_(ctx),
        emit_(emit),
        rewrite_links_([this](velmora::Block block) {
          if (ctx_.internal_links) ctx_.walk_block(block);
          emit_(std::move(block));
        }),
        front_matter_(rewrite_links_),
        to_front_matter_([this](velmora::Block block) { front_matter_.add(std::move(block)); }),
        nesting_(to_front_matter_, ctx.list_counters),
        to_nesting_([this](Part part) { nesting_.add(std::move(part)); }),
        quotes_(to_nesting_, ctx.list_counters),
        nest_([this](Part part) { quotes_.add(std::move(part)); }) {}
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;

  void add(Part part) {
    parts_.add(std::move(part));
    if (!ctx_.internal_links) parts_.drain_settled(nest_);
  }

  void finish() {
    parts_.drain(nest_);
    quotes_.finish();
    nesting_.finish();
    front_matter_.finish();
  }

 private:
  ReadContext& ctx_;
  const BlockSink& emit_;
  const BlockSink rewrite_links_;
  FrontMatter front_matter_;
  const BlockSink to_front_matter_;
  ListNesting nesting_;
  const PartSink to_nesting_;
  QuoteNesting quotes_;
  const PartSink nest_;
  PartList parts_;
};

// The alignment of a column whose cells' paragraphs all share `shared`.
velmora::Alignment shared_alignment(std::optional<std::string_view> shared) {
  using ooxpack::types::alignment_type::AlignmentType;
  using ooxpack::types::alignment_type::word;
  if (shared == word(AlignmentType::Left)) return velmora::Alignment::AlignLeft;
  if (shared == word(AlignmentType::Right)) return velmora::Alignment::AlignRight;
  if (shared == word(AlignmentType::Center)) return velmora::Alignment::AlignCenter;
  return velmora::Alignment::AlignDefault;
}

// The table of converted rows, the first its header.
velmora::Block table_of(std::vector<velmora::Row> rows,
                        std::vector<velmora::Alignment> alignments) {
  velmora::Table result;
  result.alignments = std::move(alignments);
  result.widths->assign(result.alignments->size(), 0.0);
  result.header = std::move(rows.front());
  result.rows->assign(std::make_move_iterator(rows.begin() + 1),
                      std::make_move_iterator(rows.end()));
  return result;
}

// Builds the cells of the body's tables as their content is read, so that a
// cell's content is never held twice: each paragraph is nested into its
// cell's blocks as it comes (numbered paragraphs into lists, as in the
// body), a table inside a cell is converted from its cells once read, and a
// table of the body from its cells when the reader hands it on. Only the
// blocks of finished cells wait for their table.
class CellAssembly {
 public:
  explicit CellAssembly(ReadContext& ctx) : ctx_(ctx) {}

  void begin_cell() {
    // A cell opening inside a cell starts a table there: what came before
    // the table is nested first, so that lists number in reading order.
    if (!open_.empty()) open_.back()->parts.drain(open_.back()->nest);
    open_.push_back(std::make_unique<OpenCell>(ctx_));
  }

  // `empty` tells a paragraph without content; `align`, its justification.
  void add_paragraph(Part part, bool empty, std::optional<std::string_view> align) {
    OpenCell& cell = *open_.back();
    cell.share_align(align);
    // A cell must not end in a table: the empty paragraph that follows one
    // is the format's, not the document's.
    if (!(cell.after_table && empty)) cell.add(std::move(part));
    cell.after_table = false;
  }

  // A table inside the open cell, whose cells came before it.
  void add_table(const el::table::Table& table) {
    velmora::Block block = take_table(table);
    OpenCell& cell = *open_.back();
    // A cell holding a table has no justification of its own.
    cell.aligned = false;
    cell.any = true;
    cell.add(block_part(std::move(block)));
    cell.after_table = true;
  }

  void end_cell() {
    finished_.push_back(open_.back()->finish());
    open_.pop_back();
  }

  // The table whose cells are the last ones finished, converted from them;
  // they are let go.
  velmora::Block take_table(const el::table::Table& table) {
    std::size_t count = 0;
    for (const auto& row : table.rows) count += row.cells.size();
    const auto first = finished_.end() - static_cast<std::ptrdiff_t>(count);
    velmora::Block block =
        table.rows.empty() ? velmora::Block(velmora::Null{}) : table_from(table, first);
    finished_.erase(first, finished_.end());
    return block;
  }

 private:
  // A finished cell: its blocks, and the justification that all its
  // paragraphs share (none when they do not, or when it holds a table or
  // nothing), which its column takes when every cell of it agrees.
  struct FinishedCell {
    velmora::Blocks blocks;
    std::optional<std::string> align;
  };
  using Cells = std::vector<FinishedCell>;

  struct OpenCell {
    explicit OpenCell(ReadContext& ctx)
        : gather([this](velmora::Block block) { blocks.push_back(std::move(block)); }),
          nesting(gather, ctx.list_counters),
          to_nesting([this](Part part) { nesting.add(std::move(part)); }),
          quotes(to_nesting, ctx.list_counters),
          nest([this](Part part) { quotes.add(std::move(part)); }) {}
    OpenCell(const OpenCell&) = delete;
    OpenCell& operator=(const OpenCell&) = delete;

    void add(Part part) {
      parts.add(std::move(part));
      parts.drain_settled(nest);
    }

    void share_align(std::optional<std::string_view> next) {
      if (!next || (align && *align != *next)) aligned = false;
      if (next && !align) align = std::string(*next);
      any = true;
    }

    FinishedCell finish() {
      parts.drain(nest);
      quotes.finish();
      nesting.finish();
      if (!any || !aligned) align.reset();
      // The cell's list has its size at once: grown by doubling, the list of
      // a cell of many paragraphs would be held twice while it moved.
      velmora::Blocks content;
      content.reserve(blocks.size());
      blocks.move_into(content);
      return {std::move(content), std::move(align)};
    }

    MappedStore<velmora::Block> blocks;
    const BlockSink gather;
    ListNesting nesting;
    const PartSink to_nesting;
    QuoteNesting quotes;
    const PartSink nest;
    PartList parts;
    std::optional<std::string> align;
    bool aligned = true;  // no paragraph without `align` or with another
    bool any = false;     // a paragraph or a table came
    bool after_table = false;
  };

  // The rows of the table, its cells from `first` on, and the alignment of
  // each column.
  static velmora::Block table_from(const el::table::Table& table, Cells::iterator first) {
    const std::size_t columns = table.rows.front().cells.size();
    std::vector<velmora::Alignment> alignments;
    alignments.reserve(columns);
    for (std::size_t column = 0; column < columns; ++column) {
      alignments.push_back(column_alignment(table, column, first));
    }
    std::vector<velmora::Row> rows;
    rows.reserve(table.rows.size());
    for (const auto& row : table.rows) {
      velmora::Row cells;
      cells.reserve(row.cells.size());
      for (std::size_t i = 0; i < row.cells.size(); ++i, ++first) {
        cells.push_back(std::move(first->blocks));
      }
      rows.push_back(std::move(cells));
    }
    return table_of(std::move(rows), std::move(alignments));
  }

  static velmora::Alignment column_alignment(const el::table::Table& table, std::size_t column,
                                             Cells::iterator cell) {
    std::optional<std::string_view> shared;
    for (const auto& row : table.rows) {
      if (column < row.cells.size()) {
        const auto& align = cell[static_cast<std::ptrdiff_t>(column)].align;
        if (!align || (shared && *shared != *align)) return velmora::Alignment::AlignDefault;
        shared = *align;
      }
      cell += static_cast<std::ptrdiff_t>(row.cells.size());
    }
    return shared_alignment(shared);
  }

  ReadContext& ctx_;
  std::vector<std::unique_ptr<OpenCell>> open_;
  Cells finished_;
};

// Where the parts go when only the pictures of a body are wanted.
struct Discarded {
  void add(Part) {}
};

// Adds the parts a block of the body becomes; a paragraph whose pieces came
// before is finished by `paragraphs`, which converted them, and a table's
// cells were built as they came, by `cells`.
template <typename Parts>
void add_block(const ooxpack::documents::document::DocumentChild& child,
               ParagraphConverter& paragraphs, CellAssembly& cells, Parts& parts) {
  if (const auto* table = std::get_if<el::table::Table>(&child)) {
    Part part = block_part(cells.take_table(*table));
    // A table indented as the text of a list item is part of that item.
    if (const auto level = marks::item_table::item_level(*table)) {
      part.role = Part::Role::Continuation;
      part.level = *level;
      part.at_level = true;
    }
    parts.add(std::move(part));
    return;
  }
  const auto& paragraph = std::get<el::paragraph::Paragraph>(child);
  Part part = paragraphs.finish(paragraph);
  if (!has_bottom_border(paragraph)) {
    parts.add(std::move(part));
    return;
  }
  // The rule stands where its paragraph stands: inside the list item that
  // the paragraph continues or opens.
  Part rule = block_part(velmora::HorizontalRule{});
  if (part.role != Part::Role::Block) {
    rule.role = Part::Role::Continuation;
    rule.level = part.level;
    rule.at_level = part.role == Part::Role::Item || part.at_level;
  }
  parts.add(std::move(part));
  parts.add(std::move(rule));
}

// The content of table cells as it is read, built into their blocks by
// `cells`, the pieces of long paragraphs converted by `paragraphs`.
ooxpack::reader::paragraph::CellContent cell_content(ParagraphConverter& paragraphs,
                                                     CellAssembly& cells) {
  return {[&paragraphs, &cells](el::paragraph::Paragraph rest) {
            const bool empty = !paragraphs.pending() && rest.children.empty();
            Part part = paragraphs.finish(rest);
            cells.add_paragraph(std::move(part), empty, rest.property.align());
          },
          [&cells] { cells.begin_cell(); },
          [&cells](const el::table::Table& table) { cells.add_table(table); },
          [&cells] { cells.end_cell(); }};
}

// The body of a package, each block handed to `add` as soon as it is read,
// and the pieces of a long paragraph to `add_piece` before it and the
// content of tables to `cells` as it is read; the ReaderError of a body that
// cannot be read. A failure of `add`, `add_piece` or `cells`, and any other
// failure, goes through.
auto body_of(ooxpack::reader::PackageReader& package) {
  return [&package](const auto& add, const auto& add_piece,
                    const ooxpack::reader::paragraph::CellContent& cells) {
    return package.read_body([&](ooxpack::documents::document::DocumentChild child) { add(child); },
                             [&](el::paragraph::Paragraph piece) { add_piece(piece); },
                             ooxpack::reader::document::Runs::Joined, cells);
  };
}

// The blocks of parts with their list items nested into lists.
velmora::Blocks nest_parts(PartList parts, ReadContext& ctx) {
  velmora::Blocks blocks;
  const BlockSink gather = [&blocks](velmora::Block block) { blocks.push_back(std::move(block)); };
  ListNesting nesting(gather, ctx.list_counters);
  const PartSink to_nesting = [&nesting](Part part) { nesting.add(std::move(part)); };
  QuoteNesting quotes(to_nesting, ctx.list_counters);
  parts.drain([&quotes](Part part) { quotes.add(std::move(part)); });
  quotes.finish();
  nesting.finish();
  return blocks;
}

}  // namespace

std::optional<ooxpack::reader::errors::ReaderError> read_each(
    ooxpack::reader::PackageReader& package, const ReadOptions& options, const BlockSink& each) {
  ReadContext ctx(package.docx(), options.media_dir, options.media_url, true, options.convert_math);
  ctx.join_words = options.join_words;
  Assembly assembly(ctx, each);
  ParagraphConverter paragraphs(ctx);
  CellAssembly cells(ctx);
  const auto add = [&](const ooxpack::documents::document::DocumentChild& child) {
    add_block(child, paragraphs, cells, assembly);
  };
  const auto add_piece = [&](const el::paragraph::Paragraph& piece) {
    paragraphs.add_piece(piece);
  };
  if (auto error = body_of(package)(add, add_piece, cell_content(paragraphs, cells))) {
    return error;
  }
  assembly.finish();
  return std::nullopt;
}

PackageRead<std::vector<std::string>> read_images_list(ooxpack::reader::PackageReader& package,
                                                       const std::string& media_dir,
                                                       const std::string& media_url) {
  ReadContext ctx(package.docx(), media_dir, media_url, false, false);
  ctx.read_part = [&package](const std::string& part,
                             const std::function<void(std::string_view)>& piece) {
    package.read_entry(part, piece);
  };
  Discarded discarded;
  ParagraphConverter paragraphs(ctx);
  CellAssembly cells(ctx);
  const auto add = [&](const ooxpack::documents::document::DocumentChild& child) {
    add_block(child, paragraphs, cells, discarded);
  };
  const auto add_piece = [&](const el::paragraph::Paragraph& piece) {
    paragraphs.add_piece(piece);
  };
  if (auto error = body_of(package)(add, add_piece, cell_content(paragraphs, cells))) {
    return *error;
  }
  return std::move(ctx.images);
}

namespace {

// The alignment of a column whose cells hold only paragraphs that all share
// one justification (left, center or right); otherwise the default. A cell
// holding a table has no justification of its own.
velmora::Alignment column_alignment(const el::table::Table& table, std::size_t column) {
  std::optional<std::string_view> shared;
  for (const auto& row : table.rows) {
    if (column >= row.cells.size()) continue;
    const auto& children = row.cells[column].children;
    if (children.empty()) return velmora::Alignment::AlignDefault;
    for (const auto& content : children) {
      const auto* paragraph = std::get_if<el::paragraph::Paragraph>(&content);
      if (paragraph == nullptr) return velmora::Alignment::AlignDefault;
      const auto& align = paragraph->property.align();
      if (!align || (shared && *shared != *align)) return velmora::Alignment::AlignDefault;
      shared = *align;
    }
  }
  return shared_alignment(shared);
}

}  // namespace

velmora::Block convert_table(const el::table::Table& table, ReadContext& ctx) {
  if (table.rows.empty()) return velmora::Null{};
  std::vector<velmora::Row> rows;
  rows.reserve(table.rows.size());
  for (const auto& row : table.rows) {
    velmora::Row cells;
    cells.reserve(row.cells.size());
    for (const auto& cell : row.cells) cells.push_back(convert_table_cell(cell, ctx));
    rows.push_back(std::move(cells));
  }
  const std::size_t columns = rows.front().size();
  std::vector<velmora::Alignment> alignments;
  alignments.reserve(columns);
  for (std::size_t column = 0; column < columns; ++column) {
    alignments.push_back(column_alignment(table, column));
  }
  return table_of(std::move(rows), std::move(alignments));
}

// A cell's paragraphs and tables, its numbered paragraphs nested into lists
// as in the body.
velmora::Blocks convert_table_cell(const el::table_cell::TableCell& cell, ReadContext& ctx) {
  PartList parts;
  bool after_table = false;
  for (const auto& content : cell.children) {
    if (const auto* paragraph = std::get_if<el::paragraph::Paragraph>(&content)) {
      Part part = convert_paragraph(*paragraph, ctx);
      // A cell must not end in a table: the empty paragraph that follows one
      // is the format's, not the document's.
      if (!(after_table && paragraph->children.empty())) parts.add(std::move(part));
      after_table = false;
    } else {
      after_table = true;
      parts.add(block_part(convert_table(*std::get<el::table_cell::NestedTable>(content), ctx)));
    }
  }
  return nest_parts(std::move(parts), ctx);
}

namespace {

bool only_spaces(const velmora::Inlines& inlines) {
  return std::ranges::all_of(inlines, [](const velmora::Inline& inline_) {
    if (std::holds_alternative<velmora::Space>(inline_)) return true;
    const auto* str = std::get_if<velmora::Str>(&inline_);
    return str != nullptr && str->text.find_first_not_of(' ') == std::string::npos;
  });
}

}  // namespace

velmora::Blocks convert_note(const std::vector<el::paragraph::Paragraph>& paragraphs,
                             const std::vector<el::note_table::NoteTable>& tables,
                             ReadContext& ctx) {
  PartList parts;
  auto table = tables.begin();
  const auto add_tables_before = [&](std::size_t paragraph) {
    for (; table != tables.end() && table->before <= paragraph; ++table) {
      parts.add(block_part(convert_table(table->table, ctx)));
    }
  };
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    add_tables_before(i);
    parts.add(convert_paragraph(paragraphs[i], ctx));
  }
  add_tables_before(paragraphs.size());
  velmora::Blocks blocks = flatten_parts(std::move(parts));
  // A note opening with a code block, a quote or a heading has its reference
  // mark in a paragraph of its own, which comes back holding only the space
  // after the mark.
  if (blocks.size() > 1) {
    const auto* first = std::get_if<velmora::Para>(&blocks.front());
    if (first != nullptr && only_spaces(first->content)) blocks.erase(blocks.begin());
  }
  return blocks;
}

}  // namespace mirvel::reader
