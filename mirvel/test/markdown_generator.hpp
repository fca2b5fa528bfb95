#pragma once

// A seeded generator of Markdown documents: paragraphs, headings, tables,
// display formulas and quotes of hostile text, nested formatting, links,
// inline code, formulas and hard breaks. The tests that carry such
// documents through the conversions share it.

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace mirvel::test::markdown_generator {

// A seeded source of choices, the same on every platform.
class Choices {
 public:
  explicit Choices(std::uint32_t seed) : engine_(seed) {}
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  bool one_in(std::size_t n) { return below(n) == 0; }
  template <typename T>
  const T& pick(const std::vector<T>& from) {
    return from[below(from.size())];
  }

 private:
  std::mt19937 engine_;
};

inline const std::vector<std::string> WORDS = {"alpha", "beta", "um",   "ped",   "j",  "x",
                                               "word",  "Zoë",  "日本", "naïve", "a1", "end"};
// Text that Markdown reads as markup unless it is escaped.
inline const std::vector<std::string> HOSTILE = {
    "*", "_", "**", "~~",   "`",  "[",  "]", "<",      ">",   "&",   "\\",  "#",
    "|", "$", "(",  ")",    "1.", "- ", "+", "&amp;",  "<b>", "[x]", "a_b", "2*3",
    "!", "{", "}",  "\\\\", "^",  "--", ":", "\"",     "'",   "@",   "%",   "=",
    ".", ",", ";",  "?",    "…",  "«",  "»", "\u00A0", "—",   "·",   "ab",  "x.y",
};
inline const std::vector<std::string> FORMULAS = {
    "x^2",     "\\frac{a}{b}",      "\\backslash", "_",
    "a_{i}",   "\\alpha + \\beta",  "\\sqrt{x}",   "x < y",
    "\\{a\\}", "\\sum_{i=1}^{n} i", "f(x)",        "\\text{if } x"};
inline const std::vector<std::string> URLS = {"https://example.org/a", "b.md", "#section",
                                              "https://x.org/a_(b)", "mailto:me@x.org"};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : choices_(seed) {}

  std::string document() {
    std::string out;
    const std::size_t blocks = 1 + choices_.below(4);
    for (std::size_t b = 0; b < blocks; ++b) {
      if (!out.empty()) out += "\n";
      out += block();
    }
    return out;
  }

 private:
  std::string word() {
    if (choices_.one_in(3)) return choices_.pick(HOSTILE);
    return choices_.pick(WORDS);
  }

  // A stretch of words, one character of space or punctuation between them,
  // or none (formatting inside a word).
  std::string text(std::size_t most) {
    std::string out = word();
    const std::size_t count = choices_.below(most);
    for (std::size_t i = 0; i < count; ++i) {
      out += choices_.one_in(4) ? "" : " ";
      out += word();
    }
    return out;
  }

  std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (std::string_view("*_~`[]<>&\\#|$!{}^").find(c) != std::string_view::npos) out += '\\';
      out += c;
    }
    return out;
  }

  std::string marked(std::size_t depth) {
    static const std::vector<std::string> marks = {"*", "**", "~~", "_", "__", "***"};
    const std::string& mark = choices_.pick(marks);
    return mark + inline_run(depth + 1, 3) + mark;
  }

  std::string inline_piece(std::size_t depth) {
    switch (choices_.below(depth < 2 ? 12 : 8)) {
      case 0:
      case 1:
      case 2:
        return escaped(text(4));
      case 3:
        return choices_.pick(WORDS);
      case 4:
        return "`" + text(3) + "`";
      case 5:
        return "$" + choices_.pick(FORMULAS) + "$";
      case 6:
        return choices_.one_in(2) ? "\\\n" : "<br>";
      case 7:
        return choices_.pick(HOSTILE) == "<b>" ? "<span>x</span>" : escaped(choices_.pick(HOSTILE));
      case 8:
      case 9:
      case 10:
        return marked(depth);
      default:
        return "[" + inline_run(depth + 1, 2) + "](" + choices_.pick(URLS) + ")";
    }
  }

  // Pieces side by side, with or without a space between them.
  std::string inline_run(std::size_t depth, std::size_t most) {
    std::string out = inline_piece(depth);
    const std::size_t count = choices_.below(most);
    for (std::size_t i = 0; i < count; ++i) {
      if (choices_.one_in(2)) out += " ";
      out += inline_piece(depth);
    }
    return out;
  }

  std::string paragraph() {
    std::string out = inline_run(0, 6);
    // A paragraph that starts with block syntax or ends with a hard break
    // is still one paragraph: what it starts or ends with is text.
    return out + "\n";
  }

  std::string cell() {
    std::string out = inline_run(1, 3);
    std::string escaped_bars;
    for (char c : out) {
      if (c == '\n') continue;
      if (c == '|') escaped_bars += '\\';
      escaped_bars += c;
    }
    return escaped_bars;
  }

  std::string table() {
    const std::size_t columns = 1 + choices_.below(3);
    const std::size_t rows = 1 + choices_.below(3);
    std::string out;
    for (std::size_t r = 0; r < rows + 1; ++r) {
      out += "|";
      for (std::size_t c = 0; c < columns; ++c) out += " " + cell() + " |";
      out += "\n";
      if (r == 0) {
        out += "|";
        for (std::size_t c = 0; c < columns; ++c) out += "---|";
        out += "\n";
      }
    }
    return out;
  }

  std::string block() {
    switch (choices_.below(10)) {
      case 0:
        return std::string(1 + choices_.below(3), '#') + " " + inline_run(1, 3) + "\n";
      case 1:
      case 2:
        return table();
      case 3:
        return "$$\n" + choices_.pick(FORMULAS) + "\n$$\n";
      case 4:
        return "> " + inline_run(1, 3) + "\n";
      default:
        return paragraph();
    }
  }

  Choices choices_;
};

}  // namespace mirvel::test::markdown_generator
