#include "mirvel/inline_text.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::inline_text {
namespace {

using velmora::Inline;
using velmora::Inlines;

bool is_space(const Inline& inline_) {
  return std::holds_alternative<velmora::Space>(inline_);
}

// The no-break spaces: white space that joins the words beside it, which
// the text keeps as it is rather than as a break between words.
bool is_no_break_space(char32_t c) {
  return c == 0x00A0 || c == 0x2007 || c == 0x202F;
}

// Whether the character at `pos` is white space that breaks words, `pos`
// moved past it. Most text is ASCII, which is told without decoding.
bool next_is_white_space(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return unicode_text::is_white_space(byte);
  }
  const char32_t c = unicode_text::next_code_point(text, pos);
  return unicode_text::is_white_space(c) && !is_no_break_space(c);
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

// One text appended in a joined form: its words with a single space
// between them as one Str, joined into a word that `out` ends with before a
// Space; white space at either end of the text a Space, never two in a row.
// With `edges`, a Space is joined into the Str before it, else into the Str
// after it. Nothing is joined into the inlines before `first_joinable`. The
// words are gathered in the text's own room (they never take more than the
// text), so that a long text is not held twice.
void append_joined(Inlines& out, std::string text, std::size_t first_joinable, bool edges) {
  std::size_t kept = 0;
  bool leading = false;  // white space before the first word
  bool pending = false;  // white space after the last word so far
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (next_is_white_space(text, pos)) {
      (kept == 0 ? leading : pending) = true;
      continue;
    }
    if (pending) text[kept++] = ' ';
    pending = false;
    for (std::size_t i = at; i < pos; ++i) text[kept++] = text[i];
  }
  text.resize(kept);
  // The Str at `index` of `out` when something may be joined into it.
  const auto joinable = [&](std::size_t index) {
    return index >= first_joinable && index < out.size() ? std::get_if<velmora::Str>(&out[index])
                                                         : nullptr;
  };
  // The Str at the end of `out` when a Space was joined into it.
  const auto spaced = [&]() -> velmora::Str* {
    auto* last = edges && !out.empty() ? joinable(out.size() - 1) : nullptr;
    return last != nullptr && last->text.ends_with(' ') ? last : nullptr;
  };
  const auto add_space = [&] {
    if (!out.empty() && (is_space(out.back()) || spaced() != nullptr)) return;
    if (auto* last = edges && !out.empty() ? joinable(out.size() - 1) : nullptr) {
      last->text += ' ';
    } else {
      out.emplace_back(velmora::Space{});
    }
  };
  if (text.empty()) {
    add_space();
    return;
  }
  if (leading) add_space();
  // At most twice round: a word split off the front leaves the rest to place.
  while (true) {
    const bool after_space = !out.empty() && is_space(out.back());
    velmora::Str* before = after_space && out.size() >= 2 ? joinable(out.size() - 2) : nullptr;
    if (before == nullptr) before = spaced();
    if (before != nullptr) {
      if (after_space) {
        out.pop_back();
        before->text += ' ';
      }
      before->text += text;
      break;
    }
    if (edges && after_space && out.size() > first_joinable) {
      out.pop_back();
      text.insert(text.begin(), ' ');
      out.emplace_back(velmora::Str{std::move(text)});
      break;
    }
    const std::size_t space = text.find(' ');
    if (out.size() < first_joinable && space != std::string::npos) {
      out.emplace_back(velmora::Str{text.substr(0, space)});
      out.emplace_back(velmora::Space{});
      text.erase(0, space + 1);
      continue;
    }
    out.emplace_back(velmora::Str{std::move(text)});
    break;
  }
  if (pending) add_space();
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

// The most inlines that the joined form makes of `inlines`: a Str per text,
// a Space at each end of it that is white space, and two more where the
// list's first word is split off.
std::size_t joined_bound(const Inlines& inlines) {
  std::size_t bound = 2;
  for (const Inline& inline_ : inlines) {
    const auto* str = std::get_if<velmora::Str>(&inline_);
    if (str == nullptr || str->text.empty()) {
      ++bound;
      continue;
    }
    std::size_t pos = 0;
    bound += 1 + (next_is_white_space(str->text, pos) ? 1 : 0) +
             (unicode_text::is_white_space(unicode_text::last_code_point(str->text)) ? 1 : 0);
  }
  return bound;
}

// Whether `out` ends in white space: a Space, or a Str a Space was joined into.
bool ends_in_space(const Inlines& out) {
  if (out.empty()) return false;
  const auto* str = std::get_if<velmora::Str>(&out.back());
  return is_space(out.back()) || (str != nullptr && str->text.ends_with(' '));
}

// Hyphens, underscores, letters and decimal digits.
bool is_kept(char32_t c) {
  if (c < 0x80) {
    return c == '-' || c == '_' || velmora::is_ascii_alnum(c);
  }
  const unicode_library::Functions& icu = unicode_library::functions();
  const auto code = static_cast<UChar32>(c);
  return icu.is_alphabetic(code) || icu.char_type(code) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace

Inlines normalize_inlines(Inlines inlines, Words words, std::size_t first_joinable) {
  Inlines out;
  // Reserved at its largest, the list is built without being moved as it
  // grows, and in most split paragraphs it has no slack to give back.
  out.reserve(words == Words::Split ? word_bound(inlines) : joined_bound(inlines));
  append_normalized(out, std::move(inlines), words, first_joinable);
  // The document keeps the list until it is written, so it should not keep
  // the slack.
  out.shrink_to_fit();
  return out;
}

void append_normalized(Inlines& out, Inlines inlines, Words words, std::size_t first_joinable) {
  for (Inline& inline_ : inlines) {
    // A Space beside white space already there (the edge of a link's text,
    // moved out of it beside a run's own space) is the same one space: two
    // in a row would not read back as two.
    if (is_space(inline_) && ends_in_space(out)) continue;
    if (auto* str = std::get_if<velmora::Str>(&inline_)) {
      if (words != Words::Split) {
        append_joined(out, std::move(str->text), first_joinable, words == Words::JoinedWithEdges);
      } else {
        append_words(out, str->text);
      }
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
          } else if constexpr (velmora::holds_inlines<T>() &&
                               !std::is_same_v<T, velmora::SmallCaps> &&
                               !std::is_same_v<T, velmora::Quoted> &&
                               !std::is_same_v<T, velmora::Image> &&
                               !std::is_same_v<T, velmora::Span>) {
            // The text of formatting and of links; raised and lowered text is
            // text too: "m" and a raised "2" read "m2". Small capitals,
            // quotations, images and spans give none.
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

std::string HeadingIds::next(const std::string& base) {
  Id& id = entry(base);
  const bool first = !id.base;
  id.base = true;
  if (first && !taken(base)) {
    id.whole = true;
    return base;
  }
  // A repeated id, or one that an earlier heading's numbered id already took,
  // gets the next number no heading has. `id` stays valid: `taken` adds no
  // entry.
  std::uint32_t n = id.count;
  std::string numbered;
  do {
    numbered = base + "-" + std::to_string(++n);
  } while (taken(numbered));
  id.count = n;
  return numbered;
}

bool HeadingIds::taken(std::string_view id) const {
  if (const Id* found = find(id); found != nullptr && found->whole) return true;
  // A numbered id: its base, "-" and a number as the numbering writes it.
  const std::size_t dash = id.rfind('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view digits = id.substr(dash + 1);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (digits.empty() || digits.front() == '0' || error != std::errc() ||
      end != digits.data() + digits.size()) {
    return false;
  }
  const Id* base = find(id.substr(0, dash));
  return base != nullptr && base->base && n <= base->count;
}

std::string_view HeadingIds::Entry::text() const {
  return {reinterpret_cast<const char*>(this + 1), length};
}

HeadingIds::Id& HeadingIds::entry(std::string_view text) {
  if (4 * (entries_ + 1) > 3 * slots_.size()) grow();
  Place& slot = slots_[slot_of(text)];
  if (slot == 0) {
    slot = pack(text);
    ++entries_;
  }
  return at(slot)->id;
}

const HeadingIds::Id* HeadingIds::find(std::string_view text) const {
  if (slots_.empty()) return nullptr;
  const Place place = slots_[slot_of(text)];
  return place == 0 ? nullptr : &at(place)->id;
}

// Linear probing from the text's hash; the table is never full.
std::size_t HeadingIds::slot_of(std::string_view text) const {
  const std::size_t mask = slots_.size() - 1;
  const std::size_t hash = std::hash<std::string_view>{}(text);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0 || at(slots_[slot])->text() == text) return slot;
  }
}

HeadingIds::Entry* HeadingIds::at(Place place) const {
  const std::size_t unit = place - 1;
  return reinterpret_cast<Entry*>(blocks_[unit / UNITS_PER_BLOCK].get() +
                                  unit % UNITS_PER_BLOCK * alignof(Entry));
}

// A new entry at the end of the last block, or at the start of a new one.
// No text reaches the length a place cannot tell: Markdown's parser holds a
// line in fewer than 2 GiB, and a package's part is smaller still.
HeadingIds::Place HeadingIds::pack(std::string_view text) {
  constexpr std::size_t ALIGN = alignof(Entry);
  if (text.size() > UINT32_MAX) throw std::length_error("heading id too long");
  const std::size_t bytes = (sizeof(Entry) + text.size() + ALIGN - 1) / ALIGN * ALIGN;
  if (BLOCK_BYTES - block_used_ < bytes) {
    const std::size_t blocks = (bytes + BLOCK_BYTES - 1) / BLOCK_BYTES;
    if ((blocks_.size() + blocks) * UNITS_PER_BLOCK > UINT32_MAX) throw std::bad_alloc();
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blocks * BLOCK_BYTES));
    blocks_.resize(blocks_.size() + blocks - 1);
    block_used_ = 0;
  }
  // A longer entry's block is full once it holds it.
  const std::size_t block = blocks_.size() - 1 - (bytes - 1) / BLOCK_BYTES;
  const Place place = block * UNITS_PER_BLOCK + block_used_ / ALIGN + 1;
  block_used_ = bytes > BLOCK_BYTES ? BLOCK_BYTES : block_used_ + bytes;
  Entry* entry = new (at(place)) Entry{.length = static_cast<std::uint32_t>(text.size())};
  text.copy(reinterpret_cast<char*>(entry + 1), text.size());
  return place;
}

void HeadingIds::grow() {
  std::vector<Place> old(slots_.empty() ? 16 : 2 * slots_.size(), 0);
  old.swap(slots_);
  for (const Place place : old) {
    if (place != 0) slots_[slot_of(at(place)->text())] = place;
  }
}

}  // namespace mirvel::inline_text
