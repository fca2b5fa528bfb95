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

// The opening and closing tags of a formatting, outermost first. A
// property reset to normal inside its own formatting (italic in italic)
// shows as the outer tag with a "normal" span inside it.
inline std::vector<std::pair<std::string, std::string>> tags_of(const output::Formatting& f) {
  std::vector<std::pair<std::string, std::string>> tags;
  auto span = [](const char* style) {
    return std::pair<std::string, std::string>(std::string("<span style=\"") + style + "\">",
                                               "</span>");
  };
  if (f.font_style == output::FontStyle::Italic) tags.emplace_back("<i>", "</i>");
  if (f.font_style == output::FontStyle::Normal) {
    tags.emplace_back("<i>", "</i>");
    tags.push_back(span("font-style:normal;"));
  }
  if (f.font_weight == output::FontWeight::Bold) tags.emplace_back("<b>", "</b>");
  if (f.font_weight == output::FontWeight::Normal) {
    tags.emplace_back("<b>", "</b>");
    tags.push_back(span("font-weight:normal;"));
  }
  if (f.font_variant == output::FontVariant::SmallCaps)
    tags.push_back(span("font-variant:small-caps;"));
  if (f.font_variant == output::FontVariant::Normal) {
    tags.push_back(span("font-variant:small-caps;"));
    tags.push_back(span("font-variant:normal;"));
  }
  if (f.text_decoration == output::TextDecoration::Underline)
    tags.push_back(span("text-decoration:underline;"));
  if (f.vertical_align == output::VerticalAlign::Superscript) tags.emplace_back("<sup>", "</sup>");
  if (f.vertical_align == output::VerticalAlign::Subscript) tags.emplace_back("<sub>", "</sub>");
  return tags;
}

// Writes runs of text, keeping the tags that neighbouring runs share open.
class HtmlRuns {
 public:
  void add(const output::Formatting& f, std::string_view text) {
    auto tags = tags_of(f);
    std::size_t common = 0;
    while (common < open_.size() && common < tags.size() && open_[common] == tags[common]) ++common;
    close_to(common);
    for (std::size_t i = common; i < tags.size(); ++i) {
      out_ += tags[i].first;
      open_.push_back(tags[i]);
    }
    append_escaped(out_, text);
  }
  std::string finish() {
    close_to(0);
    std::string done;
    done.swap(out_);
    return done;
  }

 private:
  void close_to(std::size_t depth) {
    while (open_.size() > depth) {
      out_ += open_.back().second;
      open_.pop_back();
    }
  }
  std::string out_;
  std::vector<std::pair<std::string, std::string>> open_;
};

inline std::string html_of(const output::ElemChildren& children) {
  std::string out;
  HtmlRuns runs;
  const output::Text* previous = nullptr;
  for (const auto& child : children) {
    if (auto* t = std::get_if<output::Text>(&child)) {
      // Texts side by side with the same formatting were kept apart on
      // purpose (each raised character is its own): so are their tags.
      if (previous && previous->formatting == t->formatting) out += runs.finish();
      runs.add(t->formatting, t->text);
      previous = t;
      continue;
    }
    previous = nullptr;
    if (auto* l = std::get_if<output::Link>(&child)) {
      runs.add(l->formatting, l->text);
    } else {
      const auto& e = std::get<output::Element>(child);
      out += runs.finish();
      out += "<div class=\"csl-" + e.display + "\">" + html_of(e.children) + "</div>";
    }
  }
  return out + runs.finish();
}

}  // namespace citer_html
