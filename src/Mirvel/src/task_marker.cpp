#include "mirvel/task_marker.hpp"

#include <string_view>
#include <variant>

namespace mirvel {
namespace {

constexpr std::string_view UNTICKED = "\u2610";
constexpr std::string_view TICKED = "\u2612";

// The inlines of the first block when it is a Plain or a Para.
template <typename Blocks>
auto first_inlines(Blocks& blocks) -> decltype(&std::get<velmora::Plain>(blocks.front()).content) {
  if (blocks.empty()) return nullptr;
  if (auto* plain = std::get_if<velmora::Plain>(&blocks.front())) return &plain->content;
  if (auto* para = std::get_if<velmora::Para>(&blocks.front())) return &para->content;
  return nullptr;
}

}  // namespace

TaskMarker detect_task_marker(const velmora::Blocks& item) {
  const velmora::Inlines* inlines = first_inlines(item);
  if (inlines == nullptr || inlines->empty()) return TaskMarker::None;
  const auto* str = std::get_if<velmora::Str>(&inlines->front());
  if (str == nullptr) return TaskMarker::None;
  // Both boxes are one code point; any other text, longer or shorter, is no
  // marker.
  if (str->text == UNTICKED) return TaskMarker::Unticked;
  if (str->text == TICKED) return TaskMarker::Ticked;
  return TaskMarker::None;
}

velmora::Blocks strip_task_first_inline(const velmora::Blocks& item, bool strip_space) {
  velmora::Blocks copy = item;
  velmora::Inlines* inlines = first_inlines(copy);
  if (inlines == nullptr || inlines->empty()) return copy;
  inlines->erase(inlines->begin());
  if (strip_space && !inlines->empty() &&
      std::holds_alternative<velmora::Space>(inlines->front())) {
    inlines->erase(inlines->begin());
  }
  return copy;
}

}  // namespace mirvel
