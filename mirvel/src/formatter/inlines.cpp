#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "mirvel/citer/parse.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"
#include "mirvel/formatter/delimiters.hpp"
#include "mirvel/parser/dollar_math.hpp"
#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::formatter {
namespace {

using velmora::Inline;
using velmora::Inlines;
using velmora::is_ascii_alnum;
using velmora::is_ascii_digit;
using velmora::is_ascii_hex_digit;
using velmora::is_ascii_letter;

// Punctuation as the delimiter rules see it: ASCII punctuation and the
// Unicode punctuation categories.
bool is_punctuation(char32_t c) {
  if (c < 0x80) return is_ascii_punctuation(static_cast<char>(c));
  const auto type = unicode_library::functions().char_type(static_cast<UChar32>(c));
  return type == U_CONNECTOR_PUNCTUATION || type == U_DASH_PUNCTUATION ||
         type == U_START_PUNCTUATION || type == U_END_PUNCTUATION ||
         type == U_INITIAL_PUNCTUATION || type == U_FINAL_PUNCTUATION ||
         type == U_OTHER_PUNCTUATION;
}

// Whether the character that starts at `start` and ends at `pos` is written
// with a backslash in front.
bool needs_escape(std::string_view text, std::size_t start, std::size_t pos) {
  switch (text[start]) {
    case '&':
      // Where it could begin an entity reference such as "&amp;", and
      // wherever it does begin a character reference, which would be read
      // back as the character it names.
      return ((start == 0 || unicode_text::is_white_space(
                                 unicode_text::last_code_point(text.substr(0, start)))) &&
              pos < text.size() && is_ascii_letter(text[pos])) ||
             character_reference_length(text.substr(start)) > 0;
    case '_': {
      // Only where it could open or close emphasis: at an end of the text,
      // beside a blank, or beside punctuation (which makes an underscore
      // between letters and brackets a delimiter, as in "(_a_)").
      if (start == 0 || pos == text.size()) return true;
      std::size_t after = pos;
      const char32_t before = unicode_text::last_code_point(text.substr(0, start));
      const char32_t next = unicode_text::next_code_point(text, after);
      return unicode_text::is_white_space(before) || unicode_text::is_white_space(next) ||
             is_punctuation(before) || is_punctuation(next);
    }
    default:
      return true;
  }
}

// The positions of the brackets of the text that get a backslash, in order.
// A "[" before "^" would open a footnote reference (also with the "^"
// escaped); its "]" goes with it, so that brackets the reader pairs stay
// pairs. A "]" before "(" would end the text of a link. Inside the text of a
// link or picture (`in_brackets`) the brackets outside must still pair: a
// bracket without its partner in the text is escaped, and so is the "[" of
// an escaped "]".
std::vector<std::size_t> escaped_brackets(std::string_view text, bool in_brackets) {
  std::vector<std::size_t> escaped;
  // The "[" not yet closed: position and whether it is escaped.
  std::vector<std::pair<std::size_t, bool>> openers;
  for (std::size_t i = text.find_first_of("[]"); i != std::string_view::npos;
       i = text.find_first_of("[]", i + 1)) {
    if (text[i] == '[') {
      const bool footnote = i + 1 < text.size() && text[i + 1] == '^';
      if (footnote) escaped.push_back(i);
      openers.emplace_back(i, footnote);
      continue;
    }
    const bool before_parenthesis = i + 1 < text.size() && text[i + 1] == '(';
    if (openers.empty()) {
      if (in_brackets || before_parenthesis) escaped.push_back(i);
      continue;
    }
    const auto [opener, opener_escaped] = openers.back();
    openers.pop_back();
    if (opener_escaped || before_parenthesis) escaped.push_back(i);
    if (!opener_escaped && before_parenthesis && in_brackets) escaped.push_back(opener);
  }
  if (in_brackets) {
    for (const auto& [opener, opener_escaped] : openers) {
      if (!opener_escaped) escaped.push_back(opener);
    }
  }
  std::sort(escaped.begin(), escaped.end());
  return escaped;
}

// Appends the text with a backslash before each character that would start
// Markdown syntax. Every such character is ASCII, so the text between them,
// every byte of other characters included, is copied as it stands.
// In the text of a link or picture, brackets pair over the run of words
// the text stands in, however it is split into Str and Space elements: the
// positions of the brackets to escape are those of the run, `run_offset` is
// where the text starts in it.
struct RunBrackets {
  std::vector<std::size_t> escaped;
  std::size_t run_offset = 0;
  std::size_t next_advance = 0;  // the length of the element last met
};

void escape_into(std::string_view text, std::string& out, const RunBrackets* run = nullptr) {
  static constexpr auto SYNTAX = [] {
    std::array<bool, 256> bytes{};
    for (const char c : std::string_view("\\*`$~#^<>|&_"))
      bytes[static_cast<unsigned char>(c)] = true;
    return bytes;
  }();
  const bool has_brackets = text.find_first_of("[]") != std::string_view::npos;
  const std::vector<std::size_t> own =
      has_brackets && run == nullptr ? escaped_brackets(text, false) : std::vector<std::size_t>{};
  const std::vector<std::size_t>& brackets = run != nullptr ? run->escaped : own;
  const std::size_t offset = run != nullptr ? run->run_offset : 0;
  auto next_bracket =
      has_brackets ? std::lower_bound(brackets.begin(), brackets.end(), offset) : brackets.end();
  std::size_t copied = 0;
  for (std::size_t start = 0; start < text.size(); ++start) {
    const char c = text[start];
    bool escaped = false;
    if (c == '[' || c == ']') {
      while (next_bracket != brackets.end() && *next_bracket < offset + start) ++next_bracket;
      escaped = next_bracket != brackets.end() && *next_bracket == offset + start;
    } else if (SYNTAX[static_cast<unsigned char>(c)]) {
      escaped = needs_escape(text, start, start + 1);
    }
    if (!escaped) continue;
    out.append(text, copied, start - copied);
    out += '\\';
    copied = start;
  }
  out.append(text, copied);
}

void append_moved(Inlines& to, Inlines& from) {
  for (Inline& element : from) to.push_back(std::move(element));
}

template <typename Container>
bool join_children(Inline& last, Inline& next) {
  auto* a = std::get_if<Container>(&last);
  if (a == nullptr) return false;
  append_moved(a->content, std::get<Container>(next).content);
  return true;
}

// Merges `next` into `last` when both are Str, Code, Emph, Strong or
// Strikeout. Formulas side by side stay apart: joined, "\sin" and "x" would
// become the unknown command "\sinx".
bool join_into(Inline& last, Inline& next) {
  if (last.index() != next.index()) return false;
  if (auto* str = std::get_if<velmora::Str>(&last)) {
    str->text += std::get<velmora::Str>(next).text;
    return true;
  }
  if (auto* code = std::get_if<velmora::Code>(&last)) {
    code->text += std::get<velmora::Code>(next).text;
    return true;
  }
  return join_children<velmora::Emph>(last, next) || join_children<velmora::Strong>(last, next) ||
         join_children<velmora::Strikeout>(last, next);
}

// Joined in place: the kept elements move to the front of the list.
Inlines join_neighbours(Inlines inlines) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < inlines.size(); ++i) {
    if (kept > 0 && join_into(inlines[kept - 1], inlines[i])) continue;
    if (kept != i) inlines[kept] = std::move(inlines[i]);
    ++kept;
  }
  inlines.erase(inlines.begin() + static_cast<std::ptrdiff_t>(kept), inlines.end());
  return inlines;
}

// Whether a bare destination would not read back as the URL: it holds a
// blank or an angle bracket, starts with "<", or its parentheses do not
// balance (the reader takes a ")" without an opener as the end).
bool needs_angle_brackets(std::string_view url) {
  int depth = 0;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '\\' && i + 1 < url.size() && is_ascii_punctuation(url[i + 1])) {
      ++i;
    } else if (c == ' ' || c == '<' || c == '>' || static_cast<unsigned char>(c) < 0x20) {
      return true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth < 0) {
      return true;
    }
  }
  return depth != 0;
}

// An absolute URI as an autolink reads it: a scheme of 2 to 32 letters,
// digits, "+", "." or "-" starting with a letter, a colon, then no blank,
// control character, angle bracket or "&" (which the reader would decode).
bool is_absolute_uri(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon < 2 || colon > 32 || !is_ascii_letter(url[0])) {
    return false;
  }
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '+' && c != '.' && c != '-') {
      return false;
    }
  }
  return std::none_of(url.begin() + static_cast<std::ptrdiff_t>(colon), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == '<' || c == '>' || c == '&';
  });
}

// An e-mail address as an autolink reads it: a local part of letters,
// digits and ".!#$%'*+/=?^_`{|}~-", "@", and dot-separated labels of up to
// 63 letters, digits and inner hyphens.
bool is_email_address(std::string_view text) {
  const std::size_t at = text.find('@');
  if (at == 0 || at == std::string_view::npos) return false;
  constexpr std::string_view LOCAL_PUNCTUATION = ".!#$%'*+/=?^_`{|}~-";
  for (std::size_t i = 0; i < at; ++i) {
    const char c = text[i];
    if (!is_ascii_letter(c) && !is_ascii_digit(c) &&
        LOCAL_PUNCTUATION.find(c) == std::string_view::npos) {
      return false;
    }
  }
  std::size_t label_start = at + 1;
  while (true) {
    std::size_t label_end = text.find('.', label_start);
    if (label_end == std::string_view::npos) label_end = text.size();
    const std::string_view label = text.substr(label_start, label_end - label_start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (const char c : label) {
      if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '-') return false;
    }
    if (label_end == text.size()) return true;
    label_start = label_end + 1;
  }
}

// Whether "<" text ">" reads back as a link with this text and URL: an
// absolute URI standing for itself, or an e-mail address for its "mailto:".
bool is_autolink_of(std::string_view text, std::string_view url) {
  if (text == url) return is_absolute_uri(url);
  constexpr std::string_view MAILTO = "mailto:";
  return url.starts_with(MAILTO) && url.substr(MAILTO.size()) == text && is_email_address(text);
}

// The TeX of a formula without the blanks around it, except the blank of a
// control space ("\ ") that ends it: without that blank the formula would
// end in a lone backslash, a command with no name.
std::string_view trimmed_tex(std::string_view text) {
  const std::string_view from_start = unicode_text::trim_start(text);
  const std::string_view tex = unicode_text::trim_end(from_start);
  std::size_t backslashes = 0;
  while (backslashes < tex.size() && tex[tex.size() - 1 - backslashes] == '\\') ++backslashes;
  if (backslashes % 2 == 0 || tex.size() == from_start.size()) return tex;
  std::size_t end = tex.size();
  unicode_text::next_code_point(from_start, end);
  return from_start.substr(0, end);
}

// The TeX of an inline formula with a control space that ends it (a
// backslash and a blank or line feed, which trimmed_tex keeps) written as
// "~", the same space: a single dollar after a blank would not close the
// formula, which would then go between double dollars, as display math.
std::string inline_tex(std::string_view tex) {
  if (!tex.ends_with(' ') && !tex.ends_with('\n')) return std::string(tex);
  return std::string(tex.substr(0, tex.size() - 2)) + "~";
}

// The TeX of an inline formula as it stands between single dollars, so that
// the reader takes "$" tex "$" back as this formula; nothing when no such form
// exists (the TeX starts with a blank, or the closer after it cannot close:
// it is escaped by a lone backslash ending the TeX, or stands in an unclosed
// text command's argument). A dollar sign that the reader would take as the
// closer, or that would open display math at the start, is written as the
// command "\$": a bare dollar sign is no TeX of its own, and the Office Math
// converter reads both as the same sign (a package gives it back as "\$").
// (A digit right after the closer keeps it from closing; the caller mends
// that once the text after the formula is known.)
std::optional<std::string> single_dollar_tex(std::string_view tex) {
  namespace dollar_math = parser::dollar_math;
  if (tex.empty() || dollar_math::is_blank(static_cast<unsigned char>(tex.front()))) return {};
  const std::string text = "$" + std::string(tex) + "$";
  const auto peek = [&text](int i) { return static_cast<unsigned char>(text[i]); };
  const int length = static_cast<int>(text.size());
  std::string written = tex.front() == '$' ? "\\" : "";
  int copied = 1;
  // The scan goes on from each early closer as it would over the TeX with
  // that sign escaped: the sign itself is then no closer.
  for (int from = 1;;) {
    const int closer = dollar_math::inline_closer(peek, from, length);
    if (closer < 0) return {};
    if (closer == length - 1) break;
    written.append(text, copied, closer - copied);
    written += '\\';
    copied = from = closer;
  }
  written.append(text, copied, length - 1 - copied);
  return written;
}

// The text with the digit right after each formula written between single
// dollars (which the reader would not take as its closer) written as a
// character reference instead, which the reader takes as that digit.
std::string digits_after_formulas_as_references(
    std::string out, const std::vector<std::pair<std::size_t, std::size_t>>& formulas) {
  const auto digit_after = [&out](const std::pair<std::size_t, std::size_t>& formula) {
    return formula.second < out.size() && is_ascii_digit(out[formula.second]);
  };
  if (std::none_of(formulas.begin(), formulas.end(), digit_after)) return out;
  std::string fixed;
  fixed.reserve(out.size() + 4 * formulas.size());
  std::size_t copied = 0;
  for (const auto& formula : formulas) {
    if (!digit_after(formula)) continue;
    fixed.append(out, copied, formula.second - copied);
    fixed += "&#";
    fixed += std::to_string(static_cast<int>(out[formula.second]));
    fixed += ';';
    copied = formula.second + 1;
  }
  fixed.append(out, copied);
  return fixed;
}

constexpr std::size_t NO_MARK = std::numeric_limits<std::size_t>::max();

// Rounds of choosing delimiters: after the search rounds every emphasis
// still unpaired is left out at once, and at the last round all of them are,
// so that a hostile paragraph costs a bounded number of passes.
constexpr int SEARCH_ROUNDS = 16;
constexpr int LAST_ROUND = 32;

enum class MarkKind { Emphasis, Strong, Strikeout };

// One emphasis, strong emphasis or strike-through of an inline context,
// written as two delimiters around its content, or left out (its content
// stays) where no delimiter pairs.
struct Mark {
  MarkKind kind = MarkKind::Emphasis;
  std::size_t opener = 0;  // the pieces of its delimiters
  std::size_t closer = 0;
  std::size_t parent = NO_MARK;  // the mark it stands in
  char character = '*';          // 0 once left out
  bool joined_inside = false;    // the emphasis inside took its character
  bool flipped = false;          // the other character was tried
  bool parent_flipped = false;   // its parent's character was tried instead
};

// A stretch of the text of an inline context: written text, or one
// delimiter of a mark, after the text of the piece (a hard break moved out of
// the emphasis the delimiter opens).
struct Piece {
  std::string text;
  std::size_t mark = NO_MARK;
  bool closes = false;
  bool opens_bracket = false;  // starts with the "[" of a link or note reference
  bool formula = false;        // a formula between single dollars, whole
  bool code = false;           // the text of a code span, not yet written as one
  bool is_text() const { return mark == NO_MARK; }
};

bool is_plain_text(const Piece& piece) {
  return piece.is_text() && !piece.code;
}

std::size_t delimiter_length(MarkKind kind) {
  return kind == MarkKind::Emphasis ? 1 : 2;
}

// The text with a blank at its start (`at_start`) or at its end written as
// a character reference, which the reader takes as that character: beside a
// blank a delimiter neither opens nor closes.
void blank_end_as_reference(std::string& text, bool at_start) {
  if (text.empty()) return;
  const auto reference = [](char32_t c) { return "&#" + std::to_string(c) + ";"; };
  if (at_start) {
    std::size_t end = 0;
    const char32_t first = unicode_text::next_code_point(text, end);
    if (unicode_text::is_white_space(first)) text.replace(0, end, reference(first));
    return;
  }
  const char32_t last = unicode_text::last_code_point(text);
  if (!unicode_text::is_white_space(last)) return;
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  text.replace(start, text.size() - start, reference(last));
}

// Code span: a run of backquotes longer than any inside, so that none of
// them ends the span (two for text with single backquotes). A space goes
// inside each end where there are backquotes, and where the text itself
// starts and ends with a space: the reader takes one space off each end of
// such a span, so the text's own spaces survive. Inside a table cell its "|"
// are escaped, as a raw one would end the cell even within a code span.
void append_code_span(std::string_view text, bool in_table_cell, std::string& out) {
  const std::size_t run = longest_run(text, '`');
  const bool padded = run > 0 || (text.front() == ' ' && text.back() == ' ' &&
                                  text.find_first_not_of(' ') != std::string_view::npos);
  const std::string fence(run + 1, '`');
  out += fence;
  if (padded) out += ' ';
  for (const char c : text) {
    if (c == '|' && in_table_cell) out += '\\';
    out += c;
  }
  if (padded) out += ' ';
  out += fence;
}

// The text of one inline context (a paragraph, heading or cell, or the text
// of a link or picture), in which delimiters pair: its pieces in writing
// order, then the delimiters chosen so that each pair reads back as the
// emphasis it stands for.
class ContextText {
 public:
  // `before` and `after` are the characters that stand at the ends of the
  // text once it is placed: a blank for a block's text, the brackets for the
  // text of a link.
  ContextText(WriteContext& context, char32_t before, char32_t after)
      : context_(context), before_(before), after_(after) {}

  WriteContext& context() { return context_; }

  // The text piece that written text goes to.
  std::string& text() {
    if (pieces_.empty() || !pieces_.back().is_text() || sealed_) {
      pieces_.emplace_back();
      sealed_ = false;
    }
    return pieces_.back().text;
  }
  // A new piece for a link or note reference, whose "[" may need the "!"
  // before it escaped.
  std::string& bracket_text() {
    pieces_.emplace_back().opens_bracket = true;
    sealed_ = false;
    return pieces_.back().text;
  }
  // Code spans that touch are written as one: their backquote fences would
  // run into one another.
  void add_code(std::string code) {
    if (code.empty()) return;
    Piece& piece = pieces_.emplace_back();
    piece.text = std::move(code);
    piece.code = true;
    sealed_ = true;
  }
  void add_formula(std::string formula) {
    Piece& piece = pieces_.emplace_back();
    piece.text = std::move(formula);
    piece.formula = true;
    sealed_ = true;
  }
  // A hard break; the spaces before it are never seen and the reader drops
  // them, and a run of breaks is written once.
  void add_line_break() {
    if (last_was_break_) return;
    std::string* before = nullptr;
    if (pieces_.empty()) {
      before = &written_;
    } else if (is_plain_text(pieces_.back()) && !pieces_.back().formula) {
      before = &pieces_.back().text;
    }
    while (before != nullptr && !before->empty() && before->back() == ' ') before->pop_back();
    text() += HARD_BREAK;
    last_was_break_ = true;
    after_break_ = true;
  }

  // Where the pieces stand, to take back what a container wrote when it
  // turns out empty.
  struct Checkpoint {
    std::size_t pieces = 0;
    std::size_t marks = 0;
    std::size_t last_text = 0;
    bool sealed = false;
  };
  Checkpoint checkpoint() const {
    return {pieces_.size(), marks_.size(), pieces_.empty() ? 0 : pieces_.back().text.size(),
            sealed_};
  }
  bool wrote_since(const Checkpoint& at) const {
    if (pieces_.size() != at.pieces) {
      for (std::size_t i = at.pieces; i < pieces_.size(); ++i) {
        if (pieces_[i].is_text() && !pieces_[i].text.empty()) return true;
      }
      return at.pieces > 0 && pieces_[at.pieces - 1].text.size() != at.last_text;
    }
    return !pieces_.empty() && pieces_.back().text.size() != at.last_text;
  }
  void roll_back(const Checkpoint& at) {
    pieces_.resize(at.pieces);
    marks_.resize(at.marks);
    if (!pieces_.empty()) pieces_.back().text.resize(at.last_text);
    sealed_ = at.sealed;
  }

  void write_list(Inlines inlines, bool formula_block);

  // An emphasis around the content: written in place, its delimiters chosen
  // when the whole context is known. Hard breaks at either end of the
  // content go outside it, and a blank inside at either end is written as a
  // character reference.
  void write_mark(MarkKind kind, Inlines content) {
    const Checkpoint at = checkpoint();
    const std::size_t mark = marks_.size();
    marks_.push_back(Mark{kind, pieces_.size(), 0, parent_, '*', false, false, false});
    if (kind == MarkKind::Strikeout) marks_.back().character = '~';
    pieces_.emplace_back().mark = mark;
    const std::size_t outer = std::exchange(parent_, mark);
    write_list(std::move(content), false);
    parent_ = outer;
    if (!wrote_since(at)) {
      roll_back(at);
      return;
    }
    // A hard break at either end of the content goes outside the emphasis:
    // into the opener's piece, before its delimiter, or after the closer.
    const std::size_t opener = marks_[mark].opener;
    Piece& inside = pieces_[opener + 1];
    if (!inside.code && !inside.formula && inside.text.starts_with(HARD_BREAK)) {
      inside.text.erase(0, HARD_BREAK.size());
      pieces_[opener].text = HARD_BREAK;
    }
    bool break_after = false;
    if (is_plain_text(pieces_.back()) && !pieces_.back().formula &&
        pieces_.back().text.ends_with(HARD_BREAK) && pieces_.size() > opener + 1) {
      pieces_.back().text.resize(pieces_.back().text.size() - HARD_BREAK.size());
      break_after = true;
    }
    if (touch(opener, pieces_.size() - 1)) {
      // Only hard breaks: they stay, without the emphasis.
      pieces_.resize(opener + 1);
      pieces_[opener].mark = NO_MARK;
      marks_.pop_back();
      sealed_ = false;
      last_was_break_ = false;
      if (break_after) add_line_break();
      return;
    }
    std::size_t first = opener + 1;
    while (pieces_[first].is_text() && pieces_[first].text.empty()) ++first;
    std::size_t last = pieces_.size() - 1;
    while (pieces_[last].is_text() && pieces_[last].text.empty()) --last;
    if (is_plain_text(pieces_[first])) blank_end_as_reference(pieces_[first].text, true);
    if (is_plain_text(pieces_[last])) blank_end_as_reference(pieces_[last].text, false);
    marks_[mark].closer = pieces_.size();
    Piece& closer = pieces_.emplace_back();
    closer.mark = mark;
    closer.closes = true;
    sealed_ = false;
    if (break_after) {
      last_was_break_ = false;
      add_line_break();
    }
  }

  // The whole text.
  std::string finish() && {
    drop_end_breaks();
    choose_delimiters(before_, after_);
    append_joined();
    return std::move(written_);
  }

  // The text written out so far, taken, but for the end that what is
  // written next may still change: the spaces before a hard break, which it
  // takes off, and a "!" (with the backslashes before it), which a link
  // after it escapes.
  std::string take_written() {
    std::size_t keep = written_.size();
    if (written_.ends_with('!')) {
      --keep;
      while (keep > 0 && written_[keep - 1] == '\\') --keep;
    } else {
      while (keep > 0 && written_[keep - 1] == ' ') --keep;
    }
    std::string taken = std::move(written_);
    written_.assign(taken, keep);
    taken.resize(keep);
    return taken;
  }

  // Writes out the pieces so far when they end with text, outside all
  // emphasis: no delimiter after that text pairs with one before it (every
  // delimiter written there pairs or is left out), so the pieces need not be
  // held for the rest of the context.
  void settle() {
    if (pieces_.empty()) return;
    const Piece& last = pieces_.back();
    if (!is_plain_text(last) || last.text.empty() || last.formula ||
        last.text.ends_with(HARD_BREAK)) {
      return;
    }
    const char32_t next_before = unicode_text::last_code_point(last.text);
    choose_delimiters(before_, U'\n');
    append_joined();
    pieces_.clear();
    marks_.clear();
    sealed_ = false;
    before_ = next_before;
  }

 private:
  // write_list in brackets, of the list with its spaces moved.
  void write_bracketed_list(Inlines list, bool formula_block);
  // Whether the element is left out as a space after a hard break; a text
  // loses its blanks there.
  bool drops_after_break(Inline& element);
  void write_element(Inline& element, bool formula_block, const RunBrackets* run);

  // Hard breaks at the very end of the context are not read back.
  void drop_end_breaks() {
    for (std::size_t i = pieces_.size(); i-- > 0;) {
      Piece& piece = pieces_[i];
      if (piece.text.empty()) continue;
      if (is_plain_text(piece) && !piece.formula && piece.text.ends_with(HARD_BREAK)) {
        piece.text.resize(piece.text.size() - HARD_BREAK.size());
      }
      return;
    }
  }

  // The delimiters of the marks not left out, each with the characters
  // beside it as the parser sees them: it looks past tildes (the
  // strike-through delimiters) to the character beyond.
  std::vector<Delimiter> delimiters_of(char32_t before, char32_t after) const {
    std::vector<Delimiter> delimiters;
    char32_t last = before;
    bool touching = false;
    // The delimiters since the last text, which take the next character
    // that is not a tilde as the one after them.
    std::vector<std::size_t> waiting;
    const auto set_after = [&](char32_t c, bool past_tildes) {
      std::erase_if(waiting, [&](std::size_t d) {
        if (past_tildes && delimiters[d].character != '~') return false;
        delimiters[d].after = c;
        return true;
      });
    };
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      const Piece& piece = pieces_[i];
      if (piece.is_text()) {
        if (piece.text.empty()) continue;
        std::size_t pos = 0;
        set_after(piece.code ? U'`' : unicode_text::next_code_point(piece.text, pos), false);
        last = piece.code ? U'`' : unicode_text::last_code_point(piece.text);
        touching = false;
        continue;
      }
      if (!piece.text.empty()) {
        std::size_t pos = 0;
        set_after(unicode_text::next_code_point(piece.text, pos), false);
        last = unicode_text::last_code_point(piece.text);
        touching = false;
      }
      const Mark& mark = marks_[piece.mark];
      if (mark.character == 0) continue;
      set_after(mark.character, mark.character == '~');
      Delimiter& d = delimiters.emplace_back();
      d.character = mark.character;
      d.length = delimiter_length(mark.kind);
      d.mark = piece.mark;
      d.closes = piece.closes;
      d.touches_previous = touching;
      d.before = last;
      d.after = after;
      d.position = i;
      waiting.push_back(delimiters.size() - 1);
      if (mark.character != '~') last = mark.character;
      touching = true;
    }
    return delimiters;
  }

  // Whether the text reads back with the marks it was written with, though
  // the parser paired the delimiters otherwise ("***a***" for strong
  // around emphasis reads as emphasis around strong): no delimiter is left
  // as text, and every text piece has as many marks of each kind.
  bool reads_as_written(const std::vector<Delimiter>& delimiters, const Pairings& pairings) const {
    if (!pairings.all_used) return false;
    const std::size_t size = pieces_.size() + 1;
    std::array<std::vector<int>, 3> change;
    for (auto& counts : change) counts.assign(size, 0);
    const auto cover = [&](int kind, std::size_t opener, std::size_t closer, int sign) {
      change[kind][opener + 1] += sign;
      change[kind][closer] -= sign;
    };
    for (const Mark& mark : marks_) {
      if (mark.character != 0) cover(static_cast<int>(mark.kind), mark.opener, mark.closer, 1);
    }
    for (const Pairing& made : pairings.made) {
      const int kind = made.character == '~' ? 2 : made.use == 2 ? 1 : 0;
      cover(kind, delimiters[made.opener].position, delimiters[made.closer].position, -1);
    }
    std::array<int, 3> difference{};
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      for (int kind = 0; kind < 3; ++kind) difference[kind] += change[kind][i];
      if (!pieces_[i].is_text() || pieces_[i].text.empty()) continue;
      if (difference != std::array<int, 3>{}) return false;
    }
    return true;
  }

  // Whether the mark has another mark in `failing` inside it.
  std::vector<bool> with_failing_inside(const std::vector<bool>& failing) const {
    std::vector<bool> inside(marks_.size(), false);
    for (std::size_t m = 0; m < marks_.size(); ++m) {
      if (!failing[m]) continue;
      for (std::size_t p = marks_[m].parent; p != NO_MARK && !inside[p]; p = marks_[p].parent) {
        inside[p] = true;
      }
    }
    return inside;
  }

  // Whether no text is written between two pieces.
  // (The text of a delimiter's own piece stands before it.)
  bool touch(std::size_t from, std::size_t to) const {
    for (std::size_t i = from + 1; i <= to && i < pieces_.size(); ++i) {
      if (!pieces_[i].text.empty()) return false;
    }
    return true;
  }

  // Emphasis whose delimiter touches the same end of the emphasis around it
  // takes the other character, so that the two runs stay apart and read
  // back in their order ("**_a_**"; "*_a_*", as "**a**" would read as
  // strong emphasis).
  void alternate_nested() {
    touching_inside_.assign(marks_.size(), {});
    for (std::size_t m = 0; m < marks_.size(); ++m) {
      Mark& mark = marks_[m];
      if (mark.parent == NO_MARK || mark.kind == MarkKind::Strikeout) continue;
      const Mark& parent = marks_[mark.parent];
      if (parent.kind == MarkKind::Strikeout) continue;
      if (touch(parent.opener, mark.opener) || touch(mark.closer, parent.closer)) {
        mark.character = parent.character == '*' ? '_' : '*';
        touching_inside_[mark.parent].push_back(m);
      }
    }
  }

  // "*" first, "_" where nested emphasis touches; where a delimiter does not
  // pair, the other character for the innermost emphasis that fails, or for
  // the one around it, and where neither pairs the emphasis is left out: its
  // text stays as it is. After the search rounds, the failing emphasis
  // inside other failing emphasis is left out at once (the outer one may
  // pair alone), or all failing emphasis where none is inside another.
  void choose_delimiters(char32_t before, char32_t after) {
    alternate_nested();
    for (int round = 0; !marks_.empty(); ++round) {
      if (round == LAST_ROUND) {
        for (Mark& mark : marks_) mark.character = 0;
        return;
      }
      const std::vector<Delimiter> delimiters = delimiters_of(before, after);
      const Pairings pairings = pair_delimiters(delimiters);
      std::vector<bool> failing(marks_.size(), false);
      bool any = false;
      for (std::size_t i = 0; i < delimiters.size(); ++i) {
        if (pairings.paired[i]) continue;
        failing[delimiters[i].mark] = true;
        any = true;
      }
      if (!any || reads_as_written(delimiters, pairings)) return;
      if (round < SEARCH_ROUNDS) {
        const std::vector<bool> inside = with_failing_inside(failing);
        for (std::size_t m = 0; m < marks_.size(); ++m) {
          if (failing[m] && !inside[m]) change_or_leave_out(m);
        }
        continue;
      }
      // Parents come before the emphasis inside them.
      std::vector<bool> failing_around(marks_.size(), false);
      bool nested = false;
      for (std::size_t m = 0; m < marks_.size(); ++m) {
        const std::size_t p = marks_[m].parent;
        failing_around[m] = p != NO_MARK && (failing[p] || failing_around[p]);
        nested = nested || (failing[m] && failing_around[m]);
      }
      for (std::size_t m = 0; m < marks_.size(); ++m) {
        if (failing[m] && (failing_around[m] || !nested)) marks_[m].character = 0;
      }
    }
  }

  // The next choice for an emphasis that does not pair: the character of
  // its own for the emphasis inside that touches it (within a word only
  // "*" pairs: "foo***bar***baz"); the other character; then its own back
  // and the other character for the emphasis around it; then, with that one
  // as it was, none.
  void change_or_leave_out(std::size_t m) {
    Mark& mark = marks_[m];
    const auto flip = [](Mark& target) { target.character = target.character == '*' ? '_' : '*'; };
    if (mark.kind == MarkKind::Strikeout) {
      mark.character = 0;
      return;
    }
    std::vector<std::size_t> inside;
    for (const std::size_t child : touching_inside_[m]) {
      if (marks_[child].character != 0 && marks_[child].character != mark.character) {
        inside.push_back(child);
      }
    }
    if (!mark.joined_inside && !inside.empty()) {
      mark.joined_inside = true;
      for (const std::size_t child : inside) marks_[child].character = mark.character;
    } else if (!mark.flipped) {
      flip(mark);
      mark.flipped = true;
    } else if (!mark.parent_flipped && mark.parent != NO_MARK &&
               marks_[mark.parent].kind != MarkKind::Strikeout &&
               marks_[mark.parent].character != 0) {
      mark.parent_flipped = true;
      flip(mark);
      flip(marks_[mark.parent]);
    } else {
      if (mark.parent_flipped && marks_[mark.parent].character != 0) flip(marks_[mark.parent]);
      mark.character = 0;
    }
  }

  void append_joined() {
    std::string out;
    std::vector<std::pair<std::size_t, std::size_t>> formulas;
    std::string code;
    const auto write_code = [&] {
      if (!code.empty()) append_code_span(code, context_.in_table_cell, out);
      code.clear();
    };
    for (const Piece& piece : pieces_) {
      if (!piece.is_text()) {
        const Mark& mark = marks_[piece.mark];
        if (!piece.text.empty() || mark.character != 0) write_code();
        out += piece.text;
        if (mark.character != 0) out.append(delimiter_length(mark.kind), mark.character);
        continue;
      }
      if (piece.code) {
        code += piece.text;
        continue;
      }
      if (piece.text.empty()) continue;
      write_code();
      if (piece.opens_bracket) escape_picture_mark(out.empty() ? written_ : out);
      const std::size_t start = out.size();
      out += piece.text;
      if (piece.formula) formulas.emplace_back(start, out.size());
    }
    write_code();
    written_ += digits_after_formulas_as_references(std::move(out), formulas);
  }

  // A "!" that ends the text before the "[" of a link or note reference gets
  // a backslash, as "![" would open a picture.
  static void escape_picture_mark(std::string& out) {
    if (out.empty() || out.back() != '!') return;
    std::size_t backslashes = 0;
    while (backslashes + 1 < out.size() && out[out.size() - 2 - backslashes] == '\\') {
      ++backslashes;
    }
    if (backslashes % 2 == 0) out.insert(out.size() - 1, 1, '\\');
  }

  WriteContext& context_;
  char32_t before_;  // the character before the pieces
  char32_t after_;
  std::string written_;    // the text of the pieces written out
  std::size_t lists_ = 0;  // lists being written, the context's own outermost
  std::vector<Piece> pieces_;
  std::vector<Mark> marks_;
  std::size_t parent_ = NO_MARK;
  // Per mark, the marks directly inside it whose delimiters touch its own.
  std::vector<std::vector<std::size_t>> touching_inside_;
  bool sealed_ = false;  // the last piece takes no more text
  bool last_was_break_ = false;
  bool after_break_ = false;
};

// Writes one element of a normalised inline list into its context.
struct InlineWriter {
  ContextText& text;
  bool formula_block;
  // The brackets of the run of words a Str stands in, inside the text of a
  // link or picture; none elsewhere.
  const RunBrackets* run;

  WriteContext& context() { return text.context(); }
  std::string& out() { return text.text(); }

  void operator()(velmora::Str& str) {
    // A long text gets its room at once, with some for its escapes and what
    // follows: grown as it is appended, the output would be held in its old
    // room and a new one twice as large.
    std::string& out = this->out();
    out.reserve(out.size() + str.text.size() + str.text.size() / 8 + 64);
    escape_into(str.text, out, run);
  }
  void operator()(velmora::Emph& emph) {
    text.write_mark(MarkKind::Emphasis, std::move(emph.content));
  }
  void operator()(velmora::Strong& strong) {
    text.write_mark(MarkKind::Strong, std::move(strong.content));
  }
  void operator()(velmora::Strikeout& strike) {
    text.write_mark(MarkKind::Strikeout, std::move(strike.content));
  }
  // Inlines Markdown has no mark for keep their content: the scripts as the
  // HTML elements, a quotation in its marks, the others as their content.
  void operator()(velmora::Superscript& sup) { write_tagged("sup", sup.content); }
  void operator()(velmora::Subscript& sub) { write_tagged("sub", sub.content); }
  void operator()(velmora::SmallCaps& caps) { text.write_list(std::move(caps.content), false); }
  void operator()(velmora::Quoted& quoted) {
    const bool single = quoted.quote_type == velmora::QuoteType::SingleQuote;
    out() += single ? "\u2018" : "\u201C";
    text.write_list(std::move(quoted.content), false);
    out() += single ? "\u2019" : "\u201D";
  }
  void operator()(velmora::Span& span) { text.write_list(std::move(span.content), false); }
  void operator()(velmora::Cite& cite) { verbatim(citer::parse::format_cite(*cite.citations)); }
  // A line end in a code span reads back as a blank: it is written so.
  void operator()(velmora::Code& code) {
    std::replace(code.text.begin(), code.text.end(), '\n', ' ');
    text.add_code(std::move(code.text));
  }
  void operator()(velmora::Space&) { out() += ' '; }
  void operator()(velmora::SoftBreak&) { out() += ' '; }
  void operator()(velmora::LineBreak&) { text.add_line_break(); }
  // Display math alone in its paragraph goes between "$$" lines; otherwise
  // inline math between single dollars where it reads back so, display math
  // (and inline TeX that single dollars cannot hold) between double ones.
  void operator()(velmora::Math& math) {
    const std::string_view tex = trimmed_tex(math.text);
    if (tex.empty()) return;
    if (formula_block && math.math_type == velmora::MathType::DisplayMath) {
      out() += "$$\n";
      verbatim(tex);
      out() += "\n$$";
      return;
    }
    const std::optional<std::string> single = math.math_type == velmora::MathType::InlineMath
                                                  ? single_dollar_tex(inline_tex(tex))
                                                  : std::nullopt;
    if (!single) {
      out() += "$$";
      verbatim(tex);
      out() += "$$";
      return;
    }
    std::string formula = "$";
    verbatim_into(*single, formula);
    formula += '$';
    text.add_formula(std::move(formula));
  }
  void operator()(velmora::RawInline& raw) { verbatim(raw.text); }
  void operator()(velmora::Link& link) {
    const std::string s = bracketed_text(link.content);
    const std::string& url = link.target->url;
    if (is_autolink_of(s, url)) {
      out() += '<';
      verbatim(s == url ? url : s);
      out() += '>';
      return;
    }
    std::string& out = text.bracket_text();
    out += '[';
    out += s;
    out += ']';
    write_destination(url);
  }
  void operator()(velmora::Image& image) {
    const std::string alt = bracketed_text(image.content);
    std::string& out = this->out();
    out += "![";
    out += alt;
    out += ']';
    write_destination(image.target->url);
  }
  void write_tagged(std::string_view tag, Inlines& content) {
    const ContextText::Checkpoint before = text.checkpoint();
    std::string& open = out();
    open += '<';
    open += tag;
    open += '>';
    const ContextText::Checkpoint inside = text.checkpoint();
    text.write_list(std::move(content), false);
    if (!text.wrote_since(inside)) {
      text.roll_back(before);
      return;
    }
    std::string& close = out();
    close += "</";
    close += tag;
    close += '>';
  }
  void operator()(velmora::Note& note) {
    // Only noted in a note formatted as it is queued (see queue_note).
    if (context().formatting_queued_note) {
      context().queued_note_holds_note = true;
      return;
    }
    const std::uint64_t number = context().note_number++;
    std::string& out = text.bracket_text();
    out += "[^";
    out += std::to_string(number);
    out += ']';
    if (stands_for_note_ahead(note)) {
      queue_note_given_ahead(context(), number);
    } else {
      queue_note(context(), number, std::move(note.content));
    }
  }

  // "(" destination ")": bare when the reader takes it back as it is, else
  // in angle brackets, which allow spaces and unbalanced parentheses. A
  // backslash before punctuation or at the end (where the closing ")" or ">"
  // follows it), an angle bracket inside the brackets and an "&" that starts
  // a character reference are escaped, as the reader would otherwise take
  // them as escapes, the end of the destination or a character.
  void write_destination(std::string_view url) {
    const bool bracketed = needs_angle_brackets(url);
    std::string escaped;
    escaped.reserve(url.size() + 2);
    for (std::size_t i = 0; i < url.size(); ++i) {
      const char c = url[i];
      if (c == '&' && character_reference_length(url.substr(i)) > 0) {
        escaped += "&amp;";
        continue;
      }
      if ((c == '\\' && (i + 1 == url.size() || is_ascii_punctuation(url[i + 1]))) ||
          (bracketed && (c == '<' || c == '>'))) {
        escaped += '\\';
      }
      escaped += c;
    }
    out() += '(';
    if (bracketed) out() += '<';
    verbatim(escaped);
    if (bracketed) out() += '>';
    out() += ')';
  }

  // Text written as it is. Inside a table cell its "|" are escaped, as a raw
  // one would end the cell even within a code span.
  void verbatim(std::string_view text) { verbatim_into(text, out()); }
  void verbatim_into(std::string_view text, std::string& into) {
    if (!context().in_table_cell) {
      into += text;
      return;
    }
    for (const char c : text) {
      if (c == '|') into += '\\';
      into += c;
    }
  }

  // The text of a link or picture, in which brackets must pair.
  std::string bracketed_text(Inlines& content) {
    const bool was_in_brackets = std::exchange(context().in_brackets, true);
    std::string s = format_inlines(std::move(content), context());
    context().in_brackets = was_in_brackets;
    return s;
  }
};

bool is_word_gap(const Inline& element) {
  return std::holds_alternative<velmora::Space>(element) ||
         std::holds_alternative<velmora::SoftBreak>(element);
}

bool is_mark(const Inline& element) {
  return std::holds_alternative<velmora::Emph>(element) ||
         std::holds_alternative<velmora::Strong>(element) ||
         std::holds_alternative<velmora::Strikeout>(element);
}

// The brackets of the run of Str, Space and SoftBreak that element i of the
// list stands in, kept in `run` from the run's first Str on; none for other
// elements, which end the run.
const RunBrackets* follow_run(const Inlines& list, std::size_t i, std::optional<RunBrackets>& run) {
  if (run) run->run_offset += std::exchange(run->next_advance, 0);
  const auto* str = std::get_if<velmora::Str>(&list[i]);
  if (str == nullptr) {
    if (!is_word_gap(list[i])) run.reset();
    if (run) run->next_advance = 1;
    return nullptr;
  }
  if (!run) {
    std::string text;
    for (std::size_t k = i; k < list.size(); ++k) {
      if (const auto* word = std::get_if<velmora::Str>(&list[k])) {
        text += word->text;
      } else if (is_word_gap(list[k])) {
        text += ' ';
      } else {
        break;
      }
    }
    run = RunBrackets{escaped_brackets(text, true), 0, 0};
  }
  run->next_advance = str->text.size();
  return &*run;
}

// Writes a list after normalising it: neighbours joined, spaces moved out of
// emphasis, a run of hard breaks written once, and the spaces after a hard
// break left out (the reader drops them). Outside brackets the spaces are
// moved out as the list is written rather than into a copy of it, which a
// long paragraph would hold twice; in brackets each text looks ahead along
// the moved list.
void ContextText::write_list(Inlines inlines, bool formula_block) {
  const Nesting nesting(context_);
  if (nesting.too_deep()) return;
  Inlines list = join_neighbours(std::move(inlines));
  if (context_.in_brackets)
    return write_bracketed_list(move_spaces(std::move(list)), formula_block);
  const std::size_t moved = prepare_moving_spaces(list);
  std::size_t breaks_at_end = 0;
  while (breaks_at_end < list.size() &&
         std::holds_alternative<velmora::LineBreak>(list[list.size() - 1 - breaks_at_end])) {
    ++breaks_at_end;
  }
  formula_block = formula_block && list.size() + moved - breaks_at_end == 1;
  bool after_line_break = false;
  const auto write = [&](Inline& element) {
    const bool line_break = std::holds_alternative<velmora::LineBreak>(element);
    if (std::exchange(after_line_break, line_break) && line_break) return;
    // Between the elements of the context's own list, outside all emphasis.
    if (lists_ == 1) settle();
    if (drops_after_break(element)) return;
    write_element(element, formula_block, nullptr);
  };
  ++lists_;
  for (Inline& element : list) {
    const auto [leading, trailing] = take_edge_spaces(element);
    for (std::size_t i = 0; i < leading; ++i) {
      Inline space = velmora::Space{};
      write(space);
    }
    write(element);
    for (std::size_t i = 0; i < trailing; ++i) {
      Inline space = velmora::Space{};
      write(space);
    }
  }
  --lists_;
}

void ContextText::write_bracketed_list(Inlines list, bool formula_block) {
  std::size_t written = list.size();
  while (written > 0 && std::holds_alternative<velmora::LineBreak>(list[written - 1])) --written;
  formula_block = formula_block && written == 1;
  list.erase(std::unique(list.begin(), list.end(),
                         [](const Inline& a, const Inline& b) {
                           return std::holds_alternative<velmora::LineBreak>(a) &&
                                  std::holds_alternative<velmora::LineBreak>(b);
                         }),
             list.end());
  std::optional<RunBrackets> run_brackets;
  ++lists_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (lists_ == 1) settle();
    if (drops_after_break(list[i])) continue;
    write_element(list[i], formula_block, follow_run(list, i, run_brackets));
  }
  --lists_;
}

bool ContextText::drops_after_break(Inline& element) {
  if (!after_break_ || std::holds_alternative<velmora::LineBreak>(element)) return false;
  if (is_word_gap(element)) return true;
  if (auto* str = std::get_if<velmora::Str>(&element)) {
    str->text.erase(0, std::min(str->text.find_first_not_of(' '), str->text.size()));
    return str->text.empty();
  }
  return false;
}

void ContextText::write_element(Inline& element, bool formula_block, const RunBrackets* run) {
  // Emphasis leaves both to its content.
  if (!std::holds_alternative<velmora::LineBreak>(element) && !is_mark(element)) {
    after_break_ = false;
    last_was_break_ = false;
  }
  std::visit(InlineWriter{*this, formula_block, run}, element);
}

}  // namespace

// The length of the character reference at the start of the text ("&name;",
// "&#123;", "&#x1F;"), or 0. Entity names are not looked up: any name of that
// form is treated as one, which at worst escapes an "&" that needed none.
std::size_t character_reference_length(std::string_view text) {
  if (text.size() < 3 || text[0] != '&') return 0;
  std::size_t i = 1;
  std::size_t first = 1;
  std::size_t most = 32;
  bool (*allowed)(char32_t) = is_ascii_alnum;
  if (text[1] == '#') {
    const bool hex = text.size() > 2 && (text[2] == 'x' || text[2] == 'X');
    i = first = hex ? 3 : 2;
    most = hex ? 6 : 7;
    allowed = hex ? is_ascii_hex_digit : is_ascii_digit;
  } else if (!is_ascii_letter(text[1])) {
    return 0;
  }
  while (i < text.size() && i - first < most && allowed(text[i])) ++i;
  return i > first && i < text.size() && text[i] == ';' ? i + 1 : 0;
}

std::size_t longest_run(std::string_view text, char c) {
  std::size_t longest = 0;
  std::size_t current = 0;
  for (const char ch : text) {
    current = ch == c ? current + 1 : 0;
    longest = std::max(longest, current);
  }
  return longest;
}

Inlines* emphasis_content(Inline& element) {
  if (auto* emph = std::get_if<velmora::Emph>(&element)) return &emph->content;
  if (auto* strong = std::get_if<velmora::Strong>(&element)) return &strong->content;
  if (auto* strike = std::get_if<velmora::Strikeout>(&element)) return &strike->content;
  return nullptr;
}

// The text with a blank character at its start or end written as a
// character reference ("&#160;"), which the reader takes as that character.
std::string blank_ends_as_references(std::string text) {
  blank_end_as_reference(text, true);
  blank_end_as_reference(text, false);
  return text;
}

// The text of a paragraph or heading without the ASCII blanks at its ends,
// which the reader drops; other blanks there (a no-break space) are written
// as character references, which it keeps.
std::string text_with_blank_ends(std::string text) {
  constexpr std::string_view ASCII_BLANKS = " \t\n\r";
  const std::size_t first = text.find_first_not_of(ASCII_BLANKS);
  if (first == std::string::npos) return {};
  text.erase(text.find_last_not_of(ASCII_BLANKS) + 1);
  text.erase(0, first);
  const auto ascii_visible = [](char c) {
    return is_ascii_punctuation(c) || is_ascii_letter(c) || is_ascii_digit(c);
  };
  if (ascii_visible(text.front()) && ascii_visible(text.back())) return text;
  return blank_ends_as_references(std::move(text));
}

struct InlinePieces::State {
  explicit State(WriteContext& context) : text(context, U'\n', U'\n') {}
  ContextText text;
  // The end of the inlines so far, which the next piece may still join or
  // continue: the last inline, and the hard breaks before a hard break.
  Inlines held;
};

InlinePieces::InlinePieces(WriteContext& context) : state_(std::make_unique<State>(context)) {}

InlinePieces::~InlinePieces() = default;

std::string InlinePieces::add(Inlines inlines) {
  Inlines list = std::move(state_->held);
  list.reserve(list.size() + inlines.size());
  append_moved(list, inlines);
  list = join_neighbours(std::move(list));
  const auto is_break = [](const Inline& element) {
    return std::holds_alternative<velmora::LineBreak>(element);
  };
  std::size_t keep = list.empty() ? 0 : list.size() - 1;
  while (keep > 0 && is_break(list.back()) && is_break(list[keep - 1])) --keep;
  const auto held_from = list.begin() + static_cast<std::ptrdiff_t>(keep);
  state_->held.assign(std::make_move_iterator(held_from), std::make_move_iterator(list.end()));
  list.erase(held_from, list.end());
  if (!list.empty()) state_->text.write_list(std::move(list), false);
  return state_->text.take_written();
}

std::string InlinePieces::finish() {
  if (!state_->held.empty()) state_->text.write_list(std::move(state_->held), false);
  state_->held.clear();
  return std::move(state_->text).finish();
}

std::string format_inlines(Inlines inlines, WriteContext& context) {
  return write_inlines(std::move(inlines), context, false);
}

// The text of an inline list; `formula_block` when the list is the one
// formula of a paragraph, which goes between "$$" lines.
std::string write_inlines(Inlines inlines, WriteContext& context, bool formula_block) {
  const char32_t before = context.in_brackets ? U'[' : U'\n';
  const char32_t after = context.in_brackets ? U']' : U'\n';
  ContextText text(context, before, after);
  text.write_list(std::move(inlines), formula_block);
  return std::move(text).finish();
}

std::string escape_symbols(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  escape_into(text, out);
  return out;
}

}  // namespace mirvel::formatter
