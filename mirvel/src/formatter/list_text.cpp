/*
 * Turns a list into lines piece by piece, either from whole items or from an item opened, filled
 * block by block and closed. While an item is open, calls are handed down to it, so a nested list
 * is reached through the items around it. Lines on their way out pass through `noted`, which
 * records whether the list wrote text.
 */
#include "mirvel/formatter/list_text.hpp"

#include <memory>
#include <utility>

namespace mirvel::formatter {

ListText::ListText(const velmora::Block& list, ListMarkers markers, std::int32_t width,
                   WriteContext& context)
    : nesting_(context), markers_(list, markers, context.options), width_(width) {}

// While an item is open, a list among its blocks is the innermost one.
void ListText::open_item() {
  if (item_ != nullptr) return item_->open_list_item();
  item_ = std::make_unique<ItemText>(markers_.next(), width_);
}

// The depth check comes before `markers_.next()`, so an item dropped here uses up no marker.
std::vector<Line> ListText::add_item(velmora::Blocks item, WriteContext& context) {
  if (item_ != nullptr) return noted(item_->add_list_item(std::move(item), context));
  if (nesting_.too_deep()) return {};
  return noted(format_item(std::move(item), markers_.next(), width_, context));
}

// Call only between `open_item` and `close_item`; `item_` is null otherwise.
std::vector<Line> ListText::add_to_item(velmora::Block block, WriteContext& context) {
  return noted(item_->add(std::move(block), context));
}

// Closes the innermost open item first; `item_` is reset only after `finish` has returned its last
// lines.
std::vector<Line> ListText::close_item() {
  if (item_->in_list_item()) return noted(item_->close_list_item());
  std::vector<Line> lines = item_->finish();
  item_.reset();
  return noted(std::move(lines));
}

void ListText::open_list(const velmora::Block& list, WriteContext& context) {
  item_->open_list(list, context);
}

void ListText::open_quote(WriteContext& context) {
  item_->open_quote(context);
}

std::vector<Line> ListText::add_to_quote(velmora::Block block, WriteContext& context) {
  return noted(item_->add_to_quote(std::move(block), context));
}

std::vector<Line> ListText::close_quote() {
  return noted(item_->close_quote());
}

bool ListText::close_inner_list() {
  if (item_ == nullptr) return false;
  item_->close_list();
  return true;
}

// Once set, `wrote_` stays set; lines dropped for depth leave it unchanged.
std::vector<Line> ListText::noted(std::vector<Line> lines) {
  if (nesting_.too_deep()) return {};
  wrote_ = wrote_ || writes_text(lines);
  return lines;
}

}  // namespace mirvel::formatter
