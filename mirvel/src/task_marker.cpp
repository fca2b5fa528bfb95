#include "mirvel/task_marker.hpp"

#include <variant>

#include "mirvel/unicode_text.hpp"

namespace mirvel {
namespace {

constexpr char32_t UNTICKED_BOX = 0x2610;
constexpr char32_t TICKED_BOX = 0x2612;

// The inlines of a Plain or Para, or null for any other block.
template <typename BlockT>
auto paragraph_inlines(BlockT& block) -> decltype(&std::get<velmora::Plain>(block).content) {
  if (auto* plain = std::get_if<velmora::Plain>(&block)) return &plain->content;
  if (auto* para = std::get_if<velmora::Para>(&block)) return &para->content;
  return nullptr;
}

}  // namespace

TaskMarker detect_task_marker(const velmora::Blocks& blocks) {
  if (blocks.empty()) return TaskMarker::NoMarker;
  const auto* inlines = paragraph_inlines(blocks.front());
  if (inlines == nullptr || inlines->empty()) return TaskMarker::NoMarker;
  const auto* str = std::get_if<velmora::Str>(&inlines->front());
  if (str == nullptr || str->text.empty()) return TaskMarker::NoMarker;
  std::size_t pos = 0;
  const char32_t box = unicode_text::next_code_point(str->text, pos);
  if (pos != str->text.size()) return TaskMarker::NoMarker;
  if (box == TICKED_BOX) return TaskMarker::Ticked;
  if (box == UNTICKED_BOX) return TaskMarker::Unticked;
  return TaskMarker::NoMarker;
}

velmora::Blocks strip_task_first_inline(velmora::Blocks blocks, bool strip_space) {
  if (blocks.empty()) return blocks;
  auto* inlines = paragraph_inlines(blocks.front());
  if (inlines == nullptr || inlines->empty()) return blocks;
  inlines->erase(inlines->begin());
  if (strip_space && !inlines->empty() &&
      std::holds_alternative<velmora::Space>(inlines->front())) {
    inlines->erase(inlines->begin());
  }
  return blocks;
}

}  // namespace mirvel
