#pragma once

// Rendered citation content written in the CSL test suite's HTML form
// (<i>, <b>, small-caps and underline spans, <sup>, <sub>, display divs),
// for comparing with expected outputs.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvel/citer/output.hpp"

namespace citer_html {

namespace output = mirvel::citer::output;

inline void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '&') {
      out += "&#38;";
    } else if (c == '<') {
      out += "&#60;";
    } else if (c == '>') {
      out += "&#62;";
    } else {
      out += c;
    }
  }
}

inline void append_html(std::string& out, const output::Formatting& f, std::string_view text) {
  std::vector<std::pair<std::string, std::string>> tags;
  if (f.font_style == output::FontStyle::Italic) tags.emplace_back("<i>", "</i>");
  if (f.font_weight == output::FontWeight::Bold) tags.emplace_back("<b>", "</b>");
  if (f.font_variant == output::FontVariant::SmallCaps) {
    tags.emplace_back("<span style=\"font-variant:small-caps;\">", "</span>");
  }
  if (f.text_decoration == output::TextDecoration::Underline) {
    tags.emplace_back("<span style=\"text-decoration:underline;\">", "</span>");
  }
  if (f.vertical_align == output::VerticalAlign::Superscript) tags.emplace_back("<sup>", "</sup>");
  if (f.vertical_align == output::VerticalAlign::Subscript) tags.emplace_back("<sub>", "</sub>");
  for (const auto& t : tags) out += t.first;
  append_escaped(out, text);
  for (auto t = tags.rbegin(); t != tags.rend(); ++t) out += t->second;
}

inline std::string html_of(const output::ElemChildren& children) {
  std::string out;
  for (const auto& child : children) {
    if (auto* t = std::get_if<output::Text>(&child)) {
      append_html(out, t->formatting, t->text);
    } else if (auto* l = std::get_if<output::Link>(&child)) {
      append_html(out, l->formatting, l->text);
    } else {
      const auto& e = std::get<output::Element>(child);
      out += "<div class=\"csl-" + e.display + "\">" + html_of(e.children) + "</div>";
    }
  }
  return out;
}

}  // namespace citer_html
