#include "mirvel/formatter/wrap.hpp"

#include <algorithm>
#include <cctype>

#include "mirvel/parser/prepass.hpp"
#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::formatter {
namespace {

std::size_t char_width(char32_t c) {
  if (c < 0x80) return c >= 0x20 && c != 0x7F ? 1 : 0;
  const unicode_library::Functions& icu = unicode_library::functions();
  const auto code = static_cast<UChar32>(c);
  const auto type = icu.char_type(code);
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_CONTROL_CHAR ||
      (type == U_FORMAT_CHAR && c != 0xAD)) {
    return 0;
  }
  // Hangul medial vowels and final consonants join the syllable before them.
  if (c >= 0x1160 && c <= 0x11FF) return 0;
  const auto east_asian = icu.int_property(code, UCHAR_EAST_ASIAN_WIDTH);
  return east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
}

// The stretches of a formatted line that a line break would change: code
// spans (a break inside reads back as a space, and the spaces around it go),
// formulas between "$" or "$$" (which keep the line end in their TeX) and
// destinations in angle brackets (which cannot hold a line end). Sorted and
// disjoint. `unclosed` is set to where the first "$", "$$" or "](<" without
// a closer in the line starts (npos if none).
parser::prepass::Ranges unbreakable_ranges(std::string_view line, std::size_t& unclosed) {
  unclosed = std::string_view::npos;
  parser::prepass::Ranges code = parser::prepass::code_spans(line, 0, line.size());
  parser::prepass::Ranges ranges;
  std::size_t next_code = 0;
  // The position of `token` at or after `from`, outside escapes, or npos.
  const auto find_unescaped = [line](std::string_view token, std::size_t from) {
    for (std::size_t i = from; i + token.size() <= line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
      } else if (line.substr(i, token.size()) == token) {
        return i;
      }
    }
    return std::string_view::npos;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (next_code < code.size() && code[next_code].first == i) {
      ranges.push_back(code[next_code]);
      i = code[next_code++].second - 1;
      continue;
    }
    if (line[i] == '\\') {
      ++i;
      continue;
    }
    std::size_t end = std::string_view::npos;
    bool opens = true;
    if (line.substr(i, 2) == "$$") {
      end = find_unescaped("$$", i + 2);
      if (end != std::string_view::npos) end += 2;
    } else if (line[i] == '$') {
      end = find_unescaped("$", i + 1);
      if (end != std::string_view::npos) end += 1;
    } else if (line.substr(i, 3) == "](<") {
      end = find_unescaped(">", i + 3);
      if (end != std::string_view::npos) end += 1;
    } else {
      opens = false;
    }
    if (end == std::string_view::npos) {
      if (opens && unclosed == std::string_view::npos) unclosed = i;
      continue;
    }
    ranges.emplace_back(i, end);
    while (next_code < code.size() && code[next_code].first < end) ++next_code;
    i = end - 1;
  }
  return ranges;
}

// Where the first code span opener of a line's start that its end may
// still close or leave open stands, as code_spans scans the line: a run of
// backquotes with no run of its length after it, or whose closer reaches
// the end (a longer run would not close it); the size of the text if none.
std::size_t first_open_code_span(std::string_view text) {
  constexpr std::size_t NONE = std::string_view::npos;
  const auto run_end = [text](std::size_t tick) {
    return std::min(text.find_first_not_of('`', tick), text.size());
  };
  std::size_t i = 0;
  while (true) {
    const std::size_t tick = text.find('`', i);
    if (tick == NONE) return text.size();
    const std::size_t slash = text.find('\\', i);
    if (slash < tick) {
      const bool escapes =
          slash + 1 < text.size() && std::ispunct(static_cast<unsigned char>(text[slash + 1]));
      i = slash + (escapes ? 2 : 1);
      continue;
    }
    const std::size_t length = run_end(tick) - tick;
    std::size_t closer = text.find('`', tick + length);
    while (closer != NONE && run_end(closer) - closer != length) {
      closer = text.find('`', run_end(closer));
    }
    if (closer == NONE || closer + length == text.size()) return tick;
    i = closer + length;
  }
}

// Calls on_break with each space of the text outside the ranges, in order,
// while it returns true.
template <typename OnBreak>
void for_each_break(std::string_view text, const parser::prepass::Ranges& ranges,
                    const OnBreak& on_break) {
  std::size_t next_range = 0;
  for (std::size_t space = text.find(' '); space != std::string_view::npos;) {
    while (next_range < ranges.size() && ranges[next_range].second <= space) ++next_range;
    if (next_range < ranges.size() && ranges[next_range].first <= space) {
      space = text.find(' ', ranges[next_range].second);
      continue;
    }
    if (!on_break(space)) return;
    space = text.find(' ', space + 1);
  }
}

// Whether a word put at the start of a line would open a block there: a
// code fence, an HTML block or a footnote definition. (List markers, "+",
// "-" and heading underlines are escaped once the lines are known.)
bool starts_block_syntax(std::string_view word) {
  return word.starts_with("```") || word.starts_with("~~~") || word.starts_with('<') ||
         (word.starts_with("[^") && word.find("]:") != std::string_view::npos);
}

// Wraps one line of text (no "\n") into `out`. Widths add up per character,
// so the current line's width is kept instead of measuring it again. Spaces
// at a break are dropped (two would read back as a hard break), and the
// spaces that end the segment, the hard-break form, stay on its last line (a
// break inside them would leave an empty line: a paragraph break). Spaces
// inside unbreakable stretches are not places to break, nor is the space
// before a word that would start block syntax.
void wrap_segment(std::string_view segment, std::size_t width, std::string& out) {
  const std::size_t body_end = segment.find_last_not_of(' ') + 1;
  const std::string_view body = segment.substr(0, body_end);
  std::size_t unclosed = 0;
  const parser::prepass::Ranges ranges = unbreakable_ranges(body, unclosed);
  std::size_t next_range = 0;
  // The next space at or after `from` that may become a break, or npos.
  const auto next_space = [&](std::size_t from) {
    while (true) {
      const std::size_t space = body.find(' ', from);
      while (next_range < ranges.size() && ranges[next_range].second <= space) ++next_range;
      if (space == std::string_view::npos || next_range == ranges.size() ||
          ranges[next_range].first > space) {
        return space;
      }
      from = ranges[next_range].second;
    }
  };
  std::size_t line_start = out.size();
  std::size_t line_width = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = next_space(start);
    const std::string_view word = body.substr(start, space - start);
    const std::size_t word_width = display_width(word);
    if (out.size() == line_start) {
      out += word;
      line_width = word_width;
    } else if (line_width + 1 + word_width <= width || starts_block_syntax(word)) {
      out += ' ';
      out += word;
      line_width += 1 + word_width;
    } else {
      while (out.size() > line_start && out.back() == ' ') out.pop_back();
      out += '\n';
      line_start = out.size();
      out += word;
      line_width = word_width;
    }
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  out += segment.substr(body_end);
}

}  // namespace

std::string wrap(std::string_view text, std::int32_t width) {
  const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  bool at_first = true;
  for_each_physical_line(text, [&](std::string_view segment) {
    if (!at_first) out += '\n';
    at_first = false;
    wrap_segment(segment, columns, out);
  });
  return out;
}

WrapStream::WrapStream(std::int32_t width)
    : columns_(width > 0 ? static_cast<std::size_t>(width) : 0) {}

std::string WrapStream::add(std::string_view text, bool last) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    line_.append(text.substr(0, end));
    end_line(out);
    out += '\n';
    text.remove_prefix(end + 1);
  }
  line_.append(text);
  if (last) {
    end_line(out);
  } else if (line_.size() >= scan_at_) {
    write_settled(out);
  }
  return out;
}

// Writes the words of the line before a break that the rest of the line
// cannot change: before the first opener it does not close yet, and not
// the last word, nor the spaces after it, which may end the line. The
// stretches and breaks of the text after such a break are those of the
// whole line there, as long as no stretch goes across it: neither one of the
// line's stretches nor a code span that starts inside a formula or a
// destination (which code_spans pairs all the same, so that its closer
// opens no span of its own). A line held whole is looked at again once it
// has doubled, so that its text is scanned a few times at most.
void WrapStream::write_settled(std::string& out) {
  const std::string_view body = std::string_view(line_).substr(0, line_.find_last_not_of(' ') + 1);
  std::size_t unclosed = 0;
  const parser::prepass::Ranges ranges = unbreakable_ranges(body, unclosed);
  const std::size_t settled = std::min(unclosed, first_open_code_span(body));
  const parser::prepass::Ranges spans = parser::prepass::code_spans(body, 0, body.size());
  std::size_t cut = std::string_view::npos;
  std::size_t next_span = 0;
  for_each_break(body, ranges, [&](std::size_t space) {
    if (space >= settled) return false;
    while (next_span < spans.size() && spans[next_span].second <= space) ++next_span;
    if (next_span == spans.size() || spans[next_span].first > space) cut = space;
    return true;
  });
  if (cut == std::string_view::npos) {
    scan_at_ = 2 * line_.size();
    return;
  }
  place_words(body, ranges, cut + 1, out);
  line_.erase(0, cut + 1);
  scan_at_ = 2 * line_.size();
}

// Writes the rest of the line as wrap_segment does, then the spaces that end
// it, and starts the next line.
void WrapStream::end_line(std::string& out) {
  const std::size_t body_end = line_.find_last_not_of(' ') + 1;
  const std::string_view body = std::string_view(line_).substr(0, body_end);
  std::size_t unclosed = 0;
  place_words(body, unbreakable_ranges(body, unclosed), std::string_view::npos, out);
  out.append(spaces_, ' ');
  out.append(line_, body_end);
  line_.clear();
  scan_at_ = 0;
  line_empty_ = true;
  line_width_ = 0;
  spaces_ = 0;
}

void WrapStream::place_words(std::string_view body, const parser::prepass::Ranges& ranges,
                             std::size_t until, std::string& out) {
  std::size_t start = 0;
  for_each_break(body, ranges, [&](std::size_t space) {
    if (space >= until) return false;
    place(body.substr(start, space - start), out);
    start = space + 1;
    return true;
  });
  if (until == std::string_view::npos) place(body.substr(start), out);
}

// One word as wrap_segment places it, but for the spaces of empty words
// after the last word, which are written before the next word on the line
// or dropped at a break.
void WrapStream::place(std::string_view word, std::string& out) {
  const std::size_t width = display_width(word);
  if (line_empty_) {
    out += word;
    line_empty_ = word.empty();
    line_width_ = width;
  } else if (line_width_ + 1 + width <= columns_ || starts_block_syntax(word)) {
    if (word.empty()) {
      ++spaces_;
    } else {
      out.append(spaces_ + 1, ' ');
      spaces_ = 0;
      out += word;
    }
    line_width_ += 1 + width;
  } else {
    spaces_ = 0;
    out += '\n';
    out += word;
    line_empty_ = word.empty();
    line_width_ = width;
  }
}

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  std::size_t pos = 0;
  while (pos < text.size()) width += char_width(unicode_text::next_code_point(text, pos));
  return width;
}

}  // namespace mirvel::formatter
