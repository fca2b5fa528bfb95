#pragma once

// Short constructors for building Pandoc documents in tests.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/ast.hpp"

namespace ast_build {

using velmora::Block;
using velmora::Blocks;
using velmora::Inline;
using velmora::Inlines;

// A list of one element, moved in (an initializer list would copy it, which
// makes building deep nestings quadratic).
template <typename T>
std::vector<T> only(T element) {
  std::vector<T> list;
  list.push_back(std::move(element));
  return list;
}

inline Inline str(std::string text) {
  return velmora::Str{std::move(text)};
}
inline Inline space() {
  return velmora::Space{};
}
inline Inline soft_break() {
  return velmora::SoftBreak{};
}
inline Inline line_break() {
  return velmora::LineBreak{};
}
inline Inline emph(Inlines content) {
  return velmora::Emph{std::move(content)};
}
inline Inline strong(Inlines content) {
  return velmora::Strong{std::move(content)};
}
inline Inline strike(Inlines content) {
  return velmora::Strikeout{std::move(content)};
}
inline Inline code(std::string text) {
  return velmora::Code{{}, std::move(text)};
}
inline Inline math(std::string tex) {
  return velmora::Math{velmora::MathType::InlineMath, std::move(tex)};
}
inline Inline display_math(std::string tex) {
  return velmora::Math{velmora::MathType::DisplayMath, std::move(tex)};
}
inline Inline hyperlink(Inlines content, std::string url) {
  return velmora::Link{{}, std::move(content), {std::move(url), ""}};
}
inline Inline image(Inlines content, std::string url) {
  return velmora::Image{{}, std::move(content), {std::move(url), ""}};
}
inline Inline note(Blocks blocks) {
  return velmora::Note{std::move(blocks)};
}

// Str and Space elements for the words of a text separated by single spaces.
inline Inlines words(std::string_view text) {
  Inlines inlines;
  std::size_t start = 0;
  while (true) {
    const std::size_t space_at = text.find(' ', start);
    if (!inlines.empty()) inlines.push_back(space());
    inlines.push_back(str(std::string(text.substr(start, space_at - start))));
    if (space_at == std::string_view::npos) return inlines;
    start = space_at + 1;
  }
}

inline Block para(Inlines content) {
  return velmora::Para{std::move(content)};
}
inline Block para(std::string_view text) {
  return para(words(text));
}
inline Block plain(Inlines content) {
  return velmora::Plain{std::move(content)};
}
inline Block header(std::int64_t level, Inlines content) {
  return velmora::Header{level, {}, std::move(content)};
}
inline Block code_block(std::string text, std::vector<std::string> classes = {}) {
  return velmora::CodeBlock{velmora::Attr{"", std::move(classes), {}}, std::move(text)};
}
inline Block raw(std::string format, std::string text) {
  return velmora::RawBlock{std::move(format), std::move(text)};
}
inline Block quote(Blocks blocks) {
  return velmora::BlockQuote{std::move(blocks)};
}
inline Block bullets(std::vector<Blocks> items) {
  return velmora::BulletList{std::move(items)};
}
inline Block ordered(std::int64_t start, std::vector<Blocks> items) {
  return velmora::OrderedList{
      {start, velmora::ListNumberStyle::DefaultStyle, velmora::ListNumberDelim::DefaultDelim},
      std::move(items)};
}
inline Block rule() {
  return velmora::HorizontalRule{};
}
inline Block table(std::vector<velmora::Cell> header, std::vector<velmora::Row> rows) {
  return velmora::Table{{}, {}, {}, std::move(header), std::move(rows)};
}

// A table cell holding one plain paragraph of words.
inline velmora::Cell cell(std::string_view text) {
  return {plain(words(text))};
}

}  // namespace ast_build
