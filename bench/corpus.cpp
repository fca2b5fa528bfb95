#include "corpus.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

namespace {

using namespace velmora;

constexpr std::array<std::string_view, 48> WORDS = {
    "the",    "document",   "converter", "reads",   "paragraphs", "and",      "writes",
    "tables", "of",         "numbers",   "with",    "footnotes",  "a",        "list",
    "naïve",  "café",       "Straße",    "日本語",  "between",    "Markdown", "Word",
    "model",  "is",         "carried",   "across",  "every",      "heading",  "keeps",
    "its",    "identifier", "while",     "links",   "point",      "to",       "pages",
    "over",   "there",      "(see",      "below),", "quickly",    "—",        "“quoted”",
    "text;",  "then",       "again.",    "Σ",       "x",          "y"};

constexpr std::array<std::string_view, 6> FORMULAS = {
    "e^{i\\pi} + 1 = 0",    "\\frac{a}{b}",      "\\sum_{k=1}^{n} k^2",
    "\\int_0^1 x^2 \\, dx", "\\sqrt{x^2 + y^2}", "\\alpha \\leq \\beta"};

// A small linear congruential generator: the same seed, the same document.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::size_t below(std::size_t n) { return next() % n; }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

 private:
  std::uint64_t state_;
};

std::string word(Random& r) {
  return std::string(WORDS[r.below(WORDS.size())]);
}

// A run of words separated by spaces (and now and then a soft break).
Inlines words(Random& r, std::size_t count) {
  Inlines out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) {
      if (r.chance(5)) {
        out.push_back(SoftBreak{});
      } else {
        out.push_back(Space{});
      }
    }
    out.push_back(Str{word(r)});
  }
  return out;
}

Block paragraph(Random& r, bool with_notes);

// One stretch of running text: mostly words, sometimes marked up.
void append_stretch(Inlines& out, Random& r, bool with_notes) {
  std::size_t kind = r.below(100);
  if (!out.empty()) out.push_back(Space{});
  if (kind < 70) {
    Inlines run = words(r, 3 + r.below(8));
    out.insert(out.end(), run.begin(), run.end());
  } else if (kind < 78) {
    out.push_back(Emph{words(r, 1 + r.below(3))});
  } else if (kind < 84) {
    out.push_back(Strong{words(r, 1 + r.below(3))});
  } else if (kind < 89) {
    out.push_back(Link{{},
                       words(r, 1 + r.below(3)),
                       Target{"https://example.org/page/" + std::to_string(r.below(1000)), ""}});
  } else if (kind < 93) {
    out.push_back(Code{{}, "value_" + std::to_string(r.below(100)) + "()"});
  } else if (kind < 97) {
    out.push_back(Math{MathType::InlineMath, std::string(FORMULAS[r.below(FORMULAS.size())])});
  } else if (kind < 98) {
    out.push_back(Strikeout{words(r, 2)});
  } else if (with_notes) {
    out.push_back(Note{{paragraph(r, false)}});
  } else {
    out.push_back(Str{word(r)});
  }
}

Block paragraph(Random& r, bool with_notes) {
  Inlines content;
  std::size_t stretches = 2 + r.below(6);
  for (std::size_t i = 0; i < stretches; ++i) append_stretch(content, r, with_notes);
  return Para{std::move(content)};
}

Block bullet_list(Random& r) {
  BulletList list;
  std::size_t items = 2 + r.below(4);
  for (std::size_t i = 0; i < items; ++i) {
    Blocks item{Plain{words(r, 2 + r.below(6))}};
    if (r.chance(20)) {
      item.push_back(BulletList{{{Plain{words(r, 3)}}, {Plain{words(r, 2)}}}});
    }
    list.items.push_back(std::move(item));
  }
  return list;
}

Block ordered_list(Random& r) {
  OrderedList list{{1, ListNumberStyle::Decimal, ListNumberDelim::Period}, {}};
  std::size_t items = 2 + r.below(4);
  for (std::size_t i = 0; i < items; ++i) list.items.push_back({Plain{words(r, 2 + r.below(6))}});
  return list;
}

Block table(Random& r) {
  std::size_t columns = 2 + r.below(3);
  Table t;
  t.caption = words(r, 3);
  for (std::size_t c = 0; c < columns; ++c) {
    t.alignments->push_back(static_cast<Alignment>(r.below(4)));
    t.widths->push_back(0.0);
    t.header->push_back({Plain{words(r, 1)}});
  }
  std::size_t rows = 2 + r.below(5);
  for (std::size_t i = 0; i < rows; ++i) {
    Row row;
    for (std::size_t c = 0; c < columns; ++c) row.push_back({Plain{words(r, 1 + r.below(3))}});
    t.rows->push_back(std::move(row));
  }
  return t;
}

// One section: a heading and a mix of blocks.
Blocks section(std::size_t index) {
  Random r(index + 1);
  Blocks out;
  out.push_back(Header{2, Attr{"section-" + std::to_string(index), {}, {}}, words(r, 3)});
  std::size_t blocks = 6 + r.below(6);
  for (std::size_t i = 0; i < blocks; ++i) {
    std::size_t kind = r.below(100);
    if (kind < 60) {
      out.push_back(paragraph(r, true));
    } else if (kind < 70) {
      out.push_back(bullet_list(r));
    } else if (kind < 76) {
      out.push_back(ordered_list(r));
    } else if (kind < 82) {
      out.push_back(table(r));
    } else if (kind < 88) {
      out.push_back(CodeBlock{Attr{"", {"cpp"}, {}}, "int f(int x) {\n  return x * " +
                                                         std::to_string(r.below(100)) + ";\n}\n"});
    } else if (kind < 94) {
      out.push_back(BlockQuote{{paragraph(r, false)}});
    } else {
      out.push_back(
          Para{{Math{MathType::DisplayMath, std::string(FORMULAS[r.below(FORMULAS.size())])}}});
    }
  }
  return out;
}

}  // namespace

Pandoc generate_document(std::size_t target_bytes) {
  Pandoc doc{{}, {}, {1, 20}};
  doc.meta["title"] = MetaInlines{{Str{"Benchmark"}, Space{}, Str{"document"}}};
  // Sections are appended until the text reaches the target; the size of
  // each section's text is measured on its own.
  std::size_t size = doc.to_json().size();
  for (std::size_t index = 0; size < target_bytes; ++index) {
    Pandoc part{{}, section(index), {}};
    size += part.to_json().size() - Pandoc{{}, {}, {}}.to_json().size() + 1;
    for (Block& b : part.blocks) doc.blocks.push_back(std::move(b));
  }
  return doc;
}

std::string generate_markdown(std::size_t target_bytes) {
  std::string text = "---\ntitle: Benchmark\n---\n\n";
  for (int section = 0; text.size() < target_bytes; ++section) {
    std::string n = std::to_string(section);
    text += "## Section " + n + "\n\n";
    text += "Some *emphasis*, **strong** and ~~struck~~ text with `code " + n +
            "`, a [link](https://example.org/" + n + " \"title\") and math $x_" + n +
            "^2 + \\alpha$.\nA second line with a footnote[^n" + n +
            "] and an inline note^[said *once*] and \\(a + b\\) in TeX.<br>\n\n";
    text += "- item one\n- [x] done task\n  - [ ] open task with <span>html</span>\n\n";
    text += "3. third\n4. fourth\n\n";
    text += "| left | centre | right |\n|:-----|:------:|------:|\n| a " + n +
            " | $y$ | **b** |\n| c | d | e |\n\n";
    text += "```cpp\nint main() { return " + n + "; }\n```\n\n";
    text += "> A quotation\n> over two lines.\n\n$$\n\\sum_{i=0}^{" + n + "} i\n$$\n\n";
    text += "[^n" + n + "]: The note of section " + n + ".\n\n";
  }
  return text;
}

}  // namespace bench
