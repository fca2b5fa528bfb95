#pragma once

// Ordered, bullet and task lists: each list numbered by a list instance of
// its own at its nesting level, task items led by a check box.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "mirvel/marks/task_marker.hpp"
#include "mirvel/writer/blocks.hpp"

namespace mirvel::writer {

// What the items of one list share: its kind, its start number and the list
// instance that numbers it.
struct ListKind {
  bool ordered = false;
  std::int64_t start = 1;
  bool task = false;
  std::uint64_t num_id = 0;
};

// The items of an OrderedList or BulletList.
const std::vector<velmora::Blocks>& list_items(const velmora::Block& list);

// One list given its items one at a time, each item's body children
// appended as it comes, the list depth raised until the list closes; an
// item may itself come a block at a time. The list instance is taken with
// the first item; a bullet list outside any list item is a task list when
// every item carries a task marker, which its last item tells.
class ListWriter {
 public:
  ListWriter(const velmora::Block& list, ConvertContext& context);
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  void add(const velmora::Blocks& item, std::vector<DocumentChild>& out);
  // An item a block at a time: the blocks one after another are the item
  // add() takes.
  void open_item();
  void add_to_item(const velmora::Block& block, std::vector<DocumentChild>& out);
  void close_item(std::vector<DocumentChild>& out);
  // A list among the open item's blocks an item at a time: open, its items,
  // close are the block add_to_item() takes. Its items may come a block at
  // a time too, and lists among their blocks so, at any depth: these calls
  // and the item's three above are those of the innermost list or item
  // open.
  void open_item_list(const velmora::Block& list, std::vector<DocumentChild>& out);
  void add_item_list_item(const velmora::Blocks& item, std::vector<DocumentChild>& out);
  void close_item_list();
  // Whether a list among the open item's blocks is open.
  bool has_item_list() const { return item_list_ != nullptr; }
  // A quote among the innermost open item's blocks a block at a time: open,
  // its blocks, close are the block add_to_item() takes.
  void open_item_quote();
  void add_to_item_quote(const velmora::Block& block, std::vector<DocumentChild>& out);
  void close_item_quote();
  void close();

 private:
  // Whether the list of the open item has an item open, which the events
  // of an item go to.
  bool in_inner_item() const;
  // What `write` appends through the list of the open item, marked as the
  // item's content.
  template <typename Write>
  void in_item_list(std::vector<DocumentChild>& out, const Write& write);
  // Marks the children of the open item from `start` on, its first one as
  // the item's first paragraph.
  void mark_item_children(std::vector<DocumentChild>& out, std::size_t start);
  // Counts a block of the open item, telling its marker by the first.
  bool take_item_block(const velmora::Block& block);

  ConvertContext& context_;
  ListKind kind_;
  std::uint64_t level_;
  bool all_tasks_ = true;
  bool has_items_ = false;
  bool item_open_ = false;
  // The open item: the blocks it was given, its marker, which its first
  // block tells, and whether its first child is still to come.
  std::size_t item_blocks_ = 0;
  marks::task_marker::TaskMarker item_marker_ = marks::task_marker::TaskMarker::NoMarker;
  bool item_unnumbered_ = true;
  std::unique_ptr<ListWriter> item_list_;  // a list of the open item given an item at a time
  std::optional<QuoteWriter> item_quote_;  // a quote of the open item given a block at a time
};

// Appends the body children of all items of an OrderedList or BulletList,
// and calls `item_done` after each item's children are appended and final:
// a list of the body's top level hands them on there, so that a long list is
// never held whole.
template <typename ItemDone>
void append_list_block(const velmora::Block& block, ConvertContext& context,
                       std::vector<DocumentChild>& out, const ItemDone& item_done) {
  ListWriter list(block, context);
  for (const velmora::Blocks& item : list_items(block)) {
    list.add(item, out);
    item_done();
  }
  list.close();
}

inline void append_list_block(const velmora::Block& block, ConvertContext& context,
                              std::vector<DocumentChild>& out) {
  append_list_block(block, context, out, [] {});
}

}  // namespace mirvel::writer
