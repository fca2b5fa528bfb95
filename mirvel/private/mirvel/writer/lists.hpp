#pragma once

// Ordered, bullet and task lists: each list numbered by a list instance of
// its own at its nesting level, task items led by a check box.

#include <cstdint>
#include <functional>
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

// Appends the body children of all items of an OrderedList or BulletList,
// the list depth raised while they are converted. `item_done`, when given,
// is called after each item's children are appended and final: a list of the
// body's top level hands them on there, so that a long list is never held
// whole.
void append_list_block(const velmora::Block& block, ConvertContext& context,
                       std::vector<DocumentChild>& out,
                       const std::function<void()>& item_done = {});

// Appends the body children of one item.
void append_list_item(const velmora::Blocks& item, const ListKind& kind, ConvertContext& context,
                      std::vector<DocumentChild>& out);

}  // namespace mirvel::writer
