#include "ast_show.hpp"

#include <type_traits>

namespace mirvel::test {
namespace {

std::string quote(const std::string& s) {
  return "\"" + s + "\"";
}

std::string show_inline(const velmora::Inline& inline_) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, velmora::Str>) return "Str " + quote(x.text);
        if constexpr (std::is_same_v<T, velmora::Emph>) return "Emph" + show(x.content);
        if constexpr (std::is_same_v<T, velmora::Strong>) return "Strong" + show(x.content);
        if constexpr (std::is_same_v<T, velmora::Strikeout>) return "Strikeout" + show(x.content);
        if constexpr (std::is_same_v<T, velmora::Code>) return "Code " + quote(x.text);
        if constexpr (std::is_same_v<T, velmora::Space>) return "Space";
        if constexpr (std::is_same_v<T, velmora::SoftBreak>) return "SoftBreak";
        if constexpr (std::is_same_v<T, velmora::LineBreak>) return "LineBreak";
        if constexpr (std::is_same_v<T, velmora::Math>) {
          return std::string(x.math_type == velmora::MathType::DisplayMath ? "DisplayMath "
                                                                           : "InlineMath ") +
                 quote(x.text);
        }
        if constexpr (std::is_same_v<T, velmora::RawInline>) {
          return "RawInline " + *x.format + " " + quote(x.text);
        }
        if constexpr (std::is_same_v<T, velmora::Link>) {
          return "Link" + show(x.content) + "(" + x.target->url + "," + x.target->title + ")";
        }
        if constexpr (std::is_same_v<T, velmora::Image>) {
          return "Image" + show(x.content) + "(" + x.target->url + "," + x.target->title + ")";
        }
        if constexpr (std::is_same_v<T, velmora::Note>) return "Note" + show(x.content);
        return "Inline#" + std::to_string(velmora::InlineVariant(x).index());
      },
      static_cast<const velmora::InlineVariant&>(inline_));
}

std::string show_cells(const std::vector<velmora::Cell>& cells) {
  std::string out = "[";
  for (const auto& cell : cells) out += show(cell);
  return out + "]";
}

std::string show_block(const velmora::Block& block) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, velmora::Plain>) return "Plain" + show(x.content);
        if constexpr (std::is_same_v<T, velmora::Para>) return "Para" + show(x.content);
        if constexpr (std::is_same_v<T, velmora::CodeBlock>) {
          std::string classes;
          for (const auto& c : x.attr->classes) classes += quote(c);
          return "CodeBlock(" + classes + ") " + quote(x.text);
        }
        if constexpr (std::is_same_v<T, velmora::RawBlock>) {
          return "RawBlock " + *x.format + " " + quote(x.text);
        }
        if constexpr (std::is_same_v<T, velmora::BlockQuote>) return "BlockQuote" + show(x.content);
        if constexpr (std::is_same_v<T, velmora::OrderedList>) {
          std::string out = "OrderedList@" + std::to_string(x.attributes.start) + "[";
          for (const auto& item : x.items) out += show(item);
          return out + "]";
        }
        if constexpr (std::is_same_v<T, velmora::BulletList>) {
          std::string out = "BulletList[";
          for (const auto& item : x.items) out += show(item);
          return out + "]";
        }
        if constexpr (std::is_same_v<T, velmora::Header>) {
          return "Header" + std::to_string(x.level) + show(x.content);
        }
        if constexpr (std::is_same_v<T, velmora::HorizontalRule>) return "HorizontalRule";
        if constexpr (std::is_same_v<T, velmora::Table>) {
          std::string out = "Table{align " + std::to_string(x.alignments->size()) + " widths " +
                            std::to_string(x.widths->size()) + " header " + show_cells(*x.header);
          for (const auto& row : *x.rows) out += " row " + show_cells(row);
          return out + "}";
        }
        return "Block#" + std::to_string(velmora::BlockVariant(x).index());
      },
      static_cast<const velmora::BlockVariant&>(block));
}

}  // namespace

std::string show(const velmora::Inlines& inlines) {
  std::string out = "[";
  for (std::size_t i = 0; i < inlines.size(); ++i) {
    if (i) out += ", ";
    out += show_inline(inlines[i]);
  }
  return out + "]";
}

std::string show(const velmora::Blocks& blocks) {
  std::string out = "[";
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += ", ";
    out += show_block(blocks[i]);
  }
  return out + "]";
}

}  // namespace mirvel::test
