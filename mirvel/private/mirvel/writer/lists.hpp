#pragma once

// Ordered, bullet and task lists: each list numbered by a list instance of
// its own at its nesting level, task items led by a check box.

#include <cstdint>
#include <vector>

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

// The items of an OrderedList or BulletList and what they share, the list
// instance taken when there are items.
struct OpenedList {
  const std::vector<velmora::Blocks>& items;
  ListKind kind;
};
OpenedList open_list(const velmora::Block& block, ConvertContext& context);

// Appends the body children of one item.
void append_list_item(const velmora::Blocks& item, const ListKind& kind, ConvertContext& context,
                      std::vector<DocumentChild>& out);

// Appends the body children of all items of an OrderedList or BulletList,
// the list depth raised while they are converted, and calls `item_done`
// after each item's children are appended and final: a list of the body's
// top level hands them on there, so that a long list is never held whole.
template <typename ItemDone>
void append_list_block(const velmora::Block& block, ConvertContext& context,
                       std::vector<DocumentChild>& out, const ItemDone& item_done) {
  const OpenedList list = open_list(block, context);
  ++context.list_depth;
  for (const velmora::Blocks& item : list.items) {
    append_list_item(item, list.kind, context, out);
    item_done();
  }
  --context.list_depth;
}

inline void append_list_block(const velmora::Block& block, ConvertContext& context,
                              std::vector<DocumentChild>& out) {
  append_list_block(block, context, out, [] {});
}

}  // namespace mirvel::writer
