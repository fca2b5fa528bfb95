#include "mirvel/marks/task_marker.hpp"

#include <string_view>
#include <variant>

#include "mirvel/unicode_text.hpp"

namespace mirvel::marks::task_marker {
namespace {

namespace el = ooxpack::documents::elements;

constexpr char32_t UNTICKED_BOX = 0x2610;
constexpr char32_t TICKED_BOX = 0x2612;
constexpr std::string_view UNTICKED = "\u2610";
constexpr std::string_view TICKED = "\u2612";
constexpr std::string_view CHECK_BOX_FONT = "MS Gothic";

// The inlines of a Plain or Para, or null for any other block.
template <typename BlockT>
auto paragraph_inlines(BlockT& block) -> decltype(&std::get<velmora::Plain>(block).content) {
  if (auto* plain = std::get_if<velmora::Plain>(&block)) return &plain->content;
  if (auto* para = std::get_if<velmora::Para>(&block)) return &para->content;
  return nullptr;
}

el::run::Run glyph_run(std::string_view glyph) {
  return el::run::Run().add_text(glyph).run_fonts(el::run_fonts::RunFonts()
                                                      .ascii(CHECK_BOX_FONT)
                                                      .hansi(CHECK_BOX_FONT)
                                                      .east_asia(CHECK_BOX_FONT)
                                                      .cs(CHECK_BOX_FONT));
}

// The glyph run of a box, made once and copied for every box of a task list:
// a copy costs about half of making the run and its four fonts afresh.
const el::run::Run& box_glyph(bool checked) {
  static const el::run::Run ticked = glyph_run(TICKED);
  static const el::run::Run unticked = glyph_run(UNTICKED);
  return checked ? ticked : unticked;
}

bool starts_with_box(std::string_view text) {
  for (std::string_view box : {UNTICKED, TICKED}) {
    if (!text.starts_with(box)) continue;
    std::size_t pos = box.size();
    return pos == text.size() ||
           unicode_text::is_white_space(unicode_text::next_code_point(text, pos));
  }
  return false;
}

}  // namespace

TaskMarker detect_task_marker(const velmora::Blocks& blocks) {
  return blocks.empty() ? TaskMarker::NoMarker : detect_task_marker(blocks.front());
}

TaskMarker detect_task_marker(const velmora::Block& first) {
  const auto* inlines = paragraph_inlines(first);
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
  if (!blocks.empty()) strip_task_first_inline(blocks.front(), strip_space);
  return blocks;
}

void strip_task_first_inline(velmora::Block& first, bool strip_space) {
  auto* inlines = paragraph_inlines(first);
  if (inlines == nullptr || inlines->empty()) return;
  inlines->erase(inlines->begin());
  if (strip_space && !inlines->empty() &&
      std::holds_alternative<velmora::Space>(inlines->front())) {
    inlines->erase(inlines->begin());
  }
}

el::structured_data_tag::StructuredDataTag checkbox_tag(bool checked, std::uint64_t id) {
  el::structured_data_tag::StructuredDataTag tag;
  tag.children.push_back(box_glyph(checked));
  tag.id = id;
  tag.check_box = el::structured_data_tag::CheckBox{checked};
  return tag;
}

bool starts_with_marker(const el::paragraph::Paragraph& paragraph) {
  if (paragraph.children.empty()) return false;
  const auto& first = paragraph.children.front();
  if (const auto* control = std::get_if<el::structured_data_tag::StructuredDataTag>(&first)) {
    return control->check_box.has_value();
  }
  const auto* run = std::get_if<el::run::Run>(&first);
  if (run == nullptr) return false;
  for (const auto& child : run->children) {
    if (const auto* text = std::get_if<el::text::Text>(&child)) return starts_with_box(text->text);
  }
  return false;
}

}  // namespace mirvel::marks::task_marker
