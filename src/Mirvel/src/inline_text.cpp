#include "mirvel/inline_text.hpp"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::inline_text {
namespace {

using velmora::Inline;
using velmora::Inlines;

bool is_space(const Inline& inline_) {
  return std::holds_alternative<velmora::Space>(inline_);
}

// Whether the character at `pos` is white space, `pos` moved past it. Most
// text is ASCII, which is told without decoding.
bool next_is_white_space(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return unicode_text::is_white_space(byte);
  }
  return unicode_text::is_white_space(unicode_text::next_code_point(text, pos));
}

// Splits one text into words and spaces, appended to `out`: a space at the
// start of the text does not repeat a space that `out` ends with.
void append_words(Inlines& out, std::string_view text) {
  const std::size_t first = out.size();
  const bool after_space = !out.empty() && is_space(out.back());
  const auto last_is_space = [&] {
    return out.size() > first ? is_space(out.back()) : after_space;
  };
  const auto add_segment = [&](std::string_view segment) {
    if (segment.empty()) {
      if (out.size() == first || !is_space(out.back())) {
        if (!(out.size() == first && after_space)) out.emplace_back(velmora::Space{});
      }
      return;
    }
    if (out.size() > first && !last_is_space()) out.emplace_back(velmora::Space{});
    out.emplace_back(velmora::Str{std::string(segment)});
  };
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (!next_is_white_space(text, pos)) continue;
    add_segment(text.substr(start, at - start));
    start = pos;
  }
  add_segment(text.substr(start));
}

// The most inlines that append_words makes of one text: a Str per word and a
// Space per stretch of white space (an empty text makes a Space).
std::size_t word_bound(std::string_view text) {
  std::size_t stretches = 0;
  std::optional<bool> in_space;
  for (std::size_t pos = 0; pos < text.size();) {
    const bool space = next_is_white_space(text, pos);
    if (in_space != space) ++stretches;
    in_space = space;
  }
  return std::max<std::size_t>(stretches, 1);
}

// The most inlines that normalize_inlines makes of `inlines`.
std::size_t word_bound(const Inlines& inlines) {
  std::size_t bound = 0;
  for (const Inline& inline_ : inlines) {
    const auto* str = std::get_if<velmora::Str>(&inline_);
    bound += str != nullptr ? word_bound(str->text) : 1;
  }
  return bound;
}

// Hyphens, underscores, letters and decimal digits.
bool is_kept(char32_t c) {
  if (c < 0x80) {
    return c == '-' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
  }
  const unicode_library::Functions& icu = unicode_library::functions();
  const auto code = static_cast<UChar32>(c);
  return icu.is_alphabetic(code) || icu.char_type(code) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace

Inlines normalize_inlines(Inlines inlines) {
  Inlines out;
  // Reserved at its largest, the list is built without being moved as it
  // grows, and in most paragraphs it has no slack to give back.
  out.reserve(word_bound(inlines));
  append_normalized(out, std::move(inlines));
  // The document keeps the list until it is written, so it should not keep
  // the slack.
  out.shrink_to_fit();
  return out;
}

void append_normalized(Inlines& out, Inlines inlines) {
  for (Inline& inline_ : inlines) {
    if (auto* str = std::get_if<velmora::Str>(&inline_)) {
      append_words(out, str->text);
    } else if (auto* math = std::get_if<velmora::Math>(&inline_);
               math != nullptr && !out.empty() &&
               std::holds_alternative<velmora::Math>(out.back())) {
      std::get<velmora::Math>(out.back()).text += math->text;
    } else {
      out.push_back(std::move(inline_));
    }
  }
}

std::string plain_text(std::span<const Inline> inlines) {
  std::string text;
  for (const Inline& inline_ : inlines) {
    std::visit(
        [&](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, velmora::Str> || std::is_same_v<T, velmora::Code>) {
            text += node.text;
          } else if constexpr (std::is_same_v<T, velmora::Emph> ||
                               std::is_same_v<T, velmora::Strong> ||
                               std::is_same_v<T, velmora::Strikeout> ||
                               std::is_same_v<T, velmora::Superscript> ||
                               std::is_same_v<T, velmora::Subscript> ||
                               std::is_same_v<T, velmora::Link>) {
            // Raised and lowered text is text: "m" and a raised "2" read "m2".
            text += plain_text(node.content);
          } else if constexpr (std::is_same_v<T, velmora::Space>) {
            text += ' ';
          } else if constexpr (std::is_same_v<T, velmora::SoftBreak> ||
                               std::is_same_v<T, velmora::LineBreak>) {
            text += '\n';
          }
        },
        static_cast<const velmora::InlineVariant&>(inline_));
  }
  return text;
}

std::string get_heading_id(const velmora::Inlines& inlines) {
  const std::string text = plain_text(inlines);
  const std::string lower = unicode_text::lower_case(unicode_text::trim(text));
  std::string id;
  id.reserve(lower.size());
  std::size_t pos = 0;
  while (pos < lower.size()) {
    const std::size_t start = pos;
    const char32_t c = unicode_text::next_code_point(lower, pos);
    if (unicode_text::is_white_space(c)) {
      id += '-';
    } else if (is_kept(c)) {
      id.append(lower, start, pos - start);
    }
  }
  return id;
}

std::string unique_heading_id(const std::string& base, std::map<std::string, std::uint32_t>& counts,
                              std::set<std::string>& taken) {
  std::string id = base;
  const auto [count, first] = counts.try_emplace(base, 0);
  // A repeated id, or one that an earlier heading's numbered id already took,
  // gets the next number no heading has.
  if (!first || taken.contains(base)) {
    std::uint32_t n = count->second;
    do {
      id = base + "-" + std::to_string(++n);
    } while (taken.contains(id));
    count->second = n;
  }
  taken.insert(id);
  return id;
}

}  // namespace mirvel::inline_text
