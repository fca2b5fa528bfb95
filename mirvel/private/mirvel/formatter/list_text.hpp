#pragma once

// A list of the formatter's text given an item at a time, and its items a
// block at a time, so that a long list is never held whole.

#include <cstdint>
#include <memory>
#include <vector>

#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"
#include "velmora/ast.hpp"

namespace mirvel::formatter {

// A list given an item at a time, an item a block at a time, formatted to
// `width` as format_list formats it, its depth held while it is open. Lists
// among an open item's blocks come so too, and quotes a block at a time:
// the events are those of the innermost list, item or quote open at or below
// this list.
class ListText {
 public:
  ListText(const velmora::Block& list, ListMarkers markers, std::int32_t width,
           WriteContext& context);
  // Of the innermost list open.
  void open_item();
  std::vector<Line> add_item(velmora::Blocks item, WriteContext& context);
  // Of the innermost item open.
  std::vector<Line> add_to_item(velmora::Block block, WriteContext& context);
  std::vector<Line> close_item();
  void open_list(const velmora::Block& list, WriteContext& context);
  void open_quote(WriteContext& context);
  std::vector<Line> add_to_quote(velmora::Block block, WriteContext& context);
  std::vector<Line> close_quote();
  // Closes the innermost list open below this one; false when there is
  // none, and this one is the one to close.
  bool close_inner_list();
  bool in_item() const { return item_ != nullptr; }
  // Whether some line written of it is not blank.
  bool wrote() const { return wrote_; }

 private:
  // The lines of the list's items, nothing when it is nested too deep.
  std::vector<Line> noted(std::vector<Line> lines);

  Nesting nesting_;
  ItemMarkers markers_;
  std::int32_t width_;
  bool wrote_ = false;
  std::unique_ptr<ItemText> item_;  // the item given a block at a time
};

}  // namespace mirvel::formatter
