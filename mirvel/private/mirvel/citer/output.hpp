#pragma once

// Rendered content of the citation processor: formatted text, nested
// elements and links.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirvel::citer::output {

enum class FontStyle { Normal, Italic };
enum class FontVariant { Normal, SmallCaps };
enum class FontWeight { Normal, Bold, Light };
enum class TextDecoration { None, Underline };
enum class VerticalAlign { None, Baseline, Superscript, Subscript };

struct Formatting {
  std::optional<FontStyle> font_style;
  std::optional<FontVariant> font_variant;
  std::optional<FontWeight> font_weight;
  std::optional<TextDecoration> text_decoration;
  std::optional<VerticalAlign> vertical_align;
  bool operator==(const Formatting&) const = default;
};

struct Text {
  std::string text;
  Formatting formatting;
  bool operator==(const Text&) const = default;
};

struct Link {
  std::string text;
  Formatting formatting;
  std::string url;
  bool operator==(const Link&) const = default;
};

struct Element;
using ElemChild = std::variant<Text, Element, Link>;
using ElemChildren = std::vector<ElemChild>;

// A block of a bibliography entry ("block", "left-margin", "right-inline",
// "indent") or, with no display, a plain span.
struct Element {
  std::string display;
  ElemChildren children;
  bool operator==(const Element&) const = default;
};

}  // namespace mirvel::citer::output
