#pragma once

// Where inline dollar math ends: one rule for the Markdown parser, which
// reads formulas, and for the formatter, which must write each formula so
// that the parser reads it back whole. Both look at characters by offset
// through `peek(offset)`, the parser over its inline subject, the formatter
// over a text of its own.

#include <string>
#include <string_view>

#include "velmora/ascii.hpp"

namespace mirvel::parser::dollar_math {

inline bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The TeX commands whose braced argument is text, in which a "$" opens and
// closes math inside the text instead of ending the formula.
inline bool is_text_command(std::string_view name) {
  return name == "text" || name == "textrm" || name == "textbf" || name == "textit" ||
         name == "texttt" || name == "textsf" || name == "mbox";
}

// The offset of the "$" that closes a formula whose TeX starts at `from`
// (just after its opener), or -1 when none does before `length`. The closer
// follows a non-blank, is not the first character, is not escaped, is not
// inside the braced argument of a text command ("$\text{a $b$}$") and is not
// followed by a digit (so "$5 and $6" stays text).
template <typename Peek>
int inline_closer(const Peek& peek, int from, int length) {
  using velmora::is_ascii_letter;
  int depth = 0;       // braces open
  int text_from = -1;  // the depth outside the text argument being read, -1 when none
  for (int i = from; i < length; ++i) {
    const unsigned char c = peek(i);
    if (c == '\\') {
      int end = i + 1;
      std::string name;
      while (end < length && is_ascii_letter(peek(end)) && name.size() < 8)
        name += static_cast<char>(peek(end++));
      if (end < length && text_from < 0 && is_text_command(name) && peek(end) == '{') {
        text_from = depth++;
        i = end;
      } else {
        i = name.empty() ? i + 1 : end - 1;
      }
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth > 0 && --depth == text_from) text_from = -1;
    if (text_from >= 0) continue;
    if (c != '$' || i == from || is_blank(peek(i - 1))) continue;
    if (i + 1 < length) {
      const unsigned char next = peek(i + 1);
      if (next >= '0' && next <= '9') continue;
    }
    return i;
  }
  return -1;
}

}  // namespace mirvel::parser::dollar_math
