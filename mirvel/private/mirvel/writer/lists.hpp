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

// The items of an OrderedList or BulletList.
const std::vector<velmora::Blocks>& list_items(const velmora::Block& list);

// One list given its items one at a time, each item's body children
// appended as it comes, the list depth raised until the list closes. The
// list instance is taken with the first item; a bullet list outside any list
// item is a task list when every item carries a task marker, which its last
// item tells.
class ListWriter {
 public:
  ListWriter(const velmora::Block& list, ConvertContext& context);
  ListWriter(const ListWriter&) = delete;
  ListWriter& operator=(const ListWriter&) = delete;

  void add(const velmora::Blocks& item, std::vector<DocumentChild>& out);
  void close();

 private:
  ConvertContext& context_;
  ListKind kind_;
  std::uint64_t level_;
  bool all_tasks_ = true;
  bool has_items_ = false;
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
