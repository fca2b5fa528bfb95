#include <algorithm>
#include <utility>

#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"

namespace mirvel::formatter {
namespace {

using velmora::Inline;
using velmora::Inlines;

bool is_space_inline(const Inline& element) {
  return std::holds_alternative<velmora::Space>(element);
}

// The spaces at the start and at the end of an emphasis's content; spaces
// alone are all leading.
std::pair<std::size_t, std::size_t> edge_spaces(const Inlines& content) {
  const auto leading = static_cast<std::size_t>(
      std::find_if_not(content.begin(), content.end(), is_space_inline) - content.begin());
  const auto trailing =
      leading == content.size()
          ? std::size_t{0}
          : static_cast<std::size_t>(
                std::find_if_not(content.rbegin(), content.rend(), is_space_inline) -
                content.rbegin());
  return {leading, trailing};
}

// move_spaces for emphasis nested `depth` levels deep: the spaces at the ends
// of emphasis inside emphasis come out first, so that they leave the outer
// one too ("**_ a_**" would read back as no emphasis).
Inlines move_spaces_within(Inlines inlines, std::size_t depth);
// prepare_moving_spaces for emphasis nested `depth` levels deep.
std::size_t prepare_within(Inlines& inlines, std::size_t depth);

// Moves the spaces out of the emphasis at either end of the content.
void move_inner_spaces(Inlines& content, std::size_t depth) {
  if (content.empty() || depth > MAX_DEPTH) return;
  const auto has_edge_spaces = [](Inline& element) {
    Inlines* inner = emphasis_content(element);
    if (inner == nullptr || inner->empty()) return false;
    return is_space_inline(inner->front()) || is_space_inline(inner->back()) ||
           emphasis_content(inner->front()) != nullptr ||
           emphasis_content(inner->back()) != nullptr;
  };
  if (has_edge_spaces(content.front()) || has_edge_spaces(content.back())) {
    content = move_spaces_within(std::move(content), depth + 1);
  }
}

}  // namespace

std::size_t prepare_moving_spaces(Inlines& inlines) {
  return prepare_within(inlines, 0);
}

std::pair<std::size_t, std::size_t> take_edge_spaces(Inline& element) {
  Inlines* content = emphasis_content(element);
  if (content == nullptr) return {0, 0};
  const auto [leading, trailing] = edge_spaces(*content);
  content->erase(content->end() - static_cast<std::ptrdiff_t>(trailing), content->end());
  content->erase(content->begin(), content->begin() + static_cast<std::ptrdiff_t>(leading));
  return {leading, trailing};
}

Inlines move_spaces(Inlines inlines) {
  return move_spaces_within(std::move(inlines), 0);
}

namespace {

std::size_t prepare_within(Inlines& inlines, std::size_t depth) {
  std::size_t to_move = 0;
  for (Inline& element : inlines) {
    if (Inlines* content = emphasis_content(element)) {
      move_inner_spaces(*content, depth);
      const auto [leading, trailing] = edge_spaces(*content);
      to_move += leading + trailing;
    }
  }
  return to_move;
}

Inlines move_spaces_within(Inlines inlines, std::size_t depth) {
  const std::size_t to_move = prepare_within(inlines, depth);
  // Most lists have no such spaces and are kept as they are, not rebuilt.
  if (to_move == 0) return inlines;
  Inlines moved;
  // Reserved at its size: a long list grown by doubling would be held
  // twice more while it moves.
  moved.reserve(inlines.size() + to_move);
  for (Inline& element : inlines) {
    const auto [leading, trailing] = take_edge_spaces(element);
    moved.insert(moved.end(), leading, Inline{velmora::Space{}});
    moved.push_back(std::move(element));
    moved.insert(moved.end(), trailing, Inline{velmora::Space{}});
  }
  return moved;
}

}  // namespace

}  // namespace mirvel::formatter
