#include "mirvel/writer/lists.hpp"

#include <algorithm>
#include <utility>

#include "mirvel/marks/item_heading.hpp"
#include "mirvel/marks/item_table.hpp"
#include "mirvel/marks/quote_mark.hpp"
#include "mirvel/marks/task_marker.hpp"
#include "mirvel/writer/numbering.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::numbering_property::NumberingProperty;
using el::paragraph::Paragraph;
using marks::task_marker::TaskMarker;

ListInstances::Kind markers_of(const ListKind& kind) {
  using Kind = ListInstances::Kind;
  return kind.ordered ? Kind::Decimal : (kind.task ? Kind::Task : Kind::Bullet);
}

// The indentation of list text at the first level and from one level to the
// next, as the numbering definitions indent it.
constexpr std::int32_t FIRST_LEVEL_INDENT = 480;
constexpr std::int32_t LEVEL_STEP = 720;

// Paragraphs of a nested list go one level deeper; the others are marked as
// content of this item. A paragraph indented on its own (a paragraph of a
// quote) moves in with its list level, so that it stays as far beyond the
// level's text as the quote put it. Tables move in under the item's text.
void mark_item_paragraphs(std::vector<DocumentChild>& children, std::size_t start) {
  for (std::size_t i = start; i < children.size(); ++i) {
    if (auto* table = std::get_if<el::table::Table>(&children[i])) {
      marks::item_table::indent_one_level(*table);
      continue;
    }
    auto* paragraph = std::get_if<Paragraph>(&children[i]);
    if (paragraph == nullptr) continue;
    auto& numbering = paragraph->property.numbering_property;
    auto& indent = paragraph->property.indent;
    if (indent && indent->start) *indent->start += numbering ? LEVEL_STEP : FIRST_LEVEL_INDENT;
    if (!numbering) {
      numbering = NumberingProperty{IN_ITEM, 0};
    } else {
      numbering->ilvl = numbering->ilvl.value_or(0) + 1;
    }
  }
}

bool is_list(const velmora::Block& block) {
  return std::holds_alternative<velmora::BulletList>(block) ||
         std::holds_alternative<velmora::OrderedList>(block);
}

}  // namespace

const std::vector<velmora::Blocks>& list_items(const velmora::Block& list) {
  if (const auto* ordered = std::get_if<velmora::OrderedList>(&list)) return ordered->items;
  return std::get<velmora::BulletList>(list).items;
}

ListWriter::ListWriter(const velmora::Block& list, ConvertContext& context)
    : context_(context), level_(context.list_depth) {
  if (const auto* ordered = std::get_if<velmora::OrderedList>(&list)) {
    kind_ = {true, ordered->attributes.start, false};
  }
  ++context_.list_depth;
}

void ListWriter::add(const velmora::Blocks& item, std::vector<DocumentChild>& out) {
  open_item();
  for (const velmora::Block& block : item) add_to_item(block, out);
  close_item(out);
}

// The events of an item or a list among an item's blocks are those of the
// innermost one open: an item whose list has an item open passes them on,
// marking what the inner list writes as its own content.
bool ListWriter::in_inner_item() const {
  return item_list_ != nullptr && item_list_->item_open_;
}

template <typename Write>
void ListWriter::in_item_list(std::vector<DocumentChild>& out, const Write& write) {
  const std::size_t start = out.size();
  write(*item_list_);
  mark_item_children(out, start);
}

void ListWriter::open_item() {
  if (item_list_ != nullptr) return item_list_->open_item();
  if (!has_items_) {
    // A list instance of its own, counting from the list's start at the
    // list's nesting level.
    const auto start = static_cast<std::uint64_t>(std::max<std::int64_t>(kind_.start, 0));
    kind_.num_id = context_.lists.add(markers_of(kind_), level_, start);
    has_items_ = true;
  }
  item_open_ = true;
  item_blocks_ = 0;
  item_marker_ = TaskMarker::NoMarker;
  item_unnumbered_ = true;
}

// The item's first block tells its marker, which goes; the space after it
// stays as the paragraph's first run. An item that opens with a list shows
// an empty text before it, as Markdown's "- - a" does; otherwise the inner
// list's first item would become this item's text.
void ListWriter::add_to_item(const velmora::Block& block, std::vector<DocumentChild>& out) {
  if (in_inner_item()) {
    return in_item_list(out, [&](ListWriter& inner) { inner.add_to_item(block, out); });
  }
  if (const auto* quote = std::get_if<velmora::BlockQuote>(&block)) {
    open_item_quote();
    for (const velmora::Block& inner : quote->content) add_to_item_quote(inner, out);
    return close_item_quote();
  }
  const std::size_t start = out.size();
  const bool first = take_item_block(block);
  if (first && item_marker_ != TaskMarker::NoMarker) {
    velmora::Block stripped = block;
    marks::task_marker::strip_task_first_inline(stripped, false);
    append_block(stripped, context_, out);
  } else {
    if (first && is_list(block)) append_block(velmora::Para{}, context_, out);
    append_block(block, context_, out);
  }
  mark_item_children(out, start);
}

bool ListWriter::take_item_block(const velmora::Block& block) {
  const bool first = item_blocks_++ == 0;
  if (first) item_marker_ = marks::task_marker::detect_task_marker(block);
  return first;
}

// A quote of the item is converted a block at a time on both roads, each
// block's children marked as the quote's, then as the item's, as they come.
// It opens as append_block() opens any block.
void ListWriter::open_item_quote() {
  if (in_inner_item()) return item_list_->open_item_quote();
  take_item_block(velmora::BlockQuote{});
  item_quote_.emplace(std::exchange(context_.after_quote, false), context_);
}

void ListWriter::add_to_item_quote(const velmora::Block& block, std::vector<DocumentChild>& out) {
  if (in_inner_item()) {
    return in_item_list(out, [&](ListWriter& inner) { inner.add_to_item_quote(block, out); });
  }
  const std::size_t start = out.size();
  item_quote_->add(block, out);
  mark_item_children(out, start);
}

void ListWriter::close_item_quote() {
  if (in_inner_item()) return item_list_->close_item_quote();
  item_quote_->close();
  item_quote_.reset();
}

// As add_to_item() converts a list, which opens as append_block() opens any
// block.
void ListWriter::open_item_list(const velmora::Block& list, std::vector<DocumentChild>& out) {
  if (in_inner_item()) {
    return in_item_list(out, [&](ListWriter& inner) { inner.open_item_list(list, out); });
  }
  const std::size_t start = out.size();
  if (take_item_block(list)) append_block(velmora::Para{}, context_, out);
  mark_item_children(out, start);
  context_.after_quote = false;
  item_list_ = std::make_unique<ListWriter>(list, context_);
}

void ListWriter::add_item_list_item(const velmora::Blocks& item, std::vector<DocumentChild>& out) {
  in_item_list(out, [&](ListWriter& inner) {
    if (inner.item_list_ != nullptr) {
      inner.add_item_list_item(item, out);
    } else {
      inner.add(item, out);
    }
  });
}

void ListWriter::close_item_list() {
  if (item_list_->item_list_ != nullptr) return item_list_->close_item_list();
  item_list_->close();
  item_list_.reset();
}

void ListWriter::close_item(std::vector<DocumentChild>& out) {
  if (in_inner_item()) {
    return in_item_list(out, [&](ListWriter& inner) { inner.close_item(out); });
  }
  item_open_ = false;
  all_tasks_ = all_tasks_ && item_marker_ != TaskMarker::NoMarker;
  if (item_blocks_ > 0) return;
  const std::size_t start = out.size();
  append_block(velmora::Para{}, context_, out);
  mark_item_children(out, start);
}

void ListWriter::mark_item_children(std::vector<DocumentChild>& out, std::size_t start) {
  mark_item_paragraphs(out, start);
  if (!item_unnumbered_ || out.size() == start) return;
  item_unnumbered_ = false;
  auto* first = std::get_if<Paragraph>(&out[start]);
  if (first == nullptr) return;
  first->property.numbering_property = NumberingProperty{kind_.num_id, 0};
  // A heading or a quote that opens the item stays a heading or a quote; any
  // other first paragraph takes the list paragraph style.
  const auto& headings = context_.style_mapping.headings;
  const auto& style = first->property.style();
  const bool kept =
      style && (*style == context_.style_mapping.quote ||
                std::find(headings.begin(), headings.end(), *style) != headings.end());
  if (!kept) {
    first->property = std::move(first->property).style(context_.style_mapping.list_paragraph);
  } else if (*style == context_.style_mapping.quote) {
    // The mark tells the reader that the quote opens the item.
    marks::quote_mark::mark(first->property);
  } else {
    // And this one that the heading does, unlike Word's numbered headings.
    marks::item_heading::mark(*first, context_.heading_bookmarks.next_id++);
  }
  if (item_marker_ != TaskMarker::NoMarker) {
    first->children.insert(first->children.begin(),
                           marks::task_marker::checkbox_tag(item_marker_ == TaskMarker::Ticked,
                                                            ++context_.checkbox_id));
  }
}

void ListWriter::close() {
  --context_.list_depth;
  kind_.task = !kind_.ordered && level_ == 0 && has_items_ && all_tasks_;
  if (kind_.task) context_.lists.set_kind(kind_.num_id, markers_of(kind_));
}

}  // namespace mirvel::writer
