#include "mirvel/formatter/paragraph.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::formatter {
namespace {

// The ASCII blanks the reader drops at the ends of a paragraph's text.
constexpr std::string_view END_BLANKS = " \t\n\r";

// The start of the last character of a valid UTF-8 text that ends at `end`.
std::size_t character_start(std::string_view text, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return start;
}

// Whether the first characters of a line decide how escape_line_starts
// escapes it: a "=" is escaped only in a line of "=" alone, a number only
// where "." or ")" and a blank or the line's end follow it; any other first
// character decides at once.
bool line_start_decided(std::string_view head) {
  if (head.empty()) return false;
  if (head[0] == '=') return head.back() != '=';
  if (!velmora::is_ascii_digit(head[0])) return true;
  std::size_t digits = 0;
  while (digits < head.size() && velmora::is_ascii_digit(head[digits])) ++digits;
  if (digits == head.size()) return false;
  return (head[digits] != '.' && head[digits] != ')') || head.size() > digits + 1;
}

// Whether the inlines so far may still be one formula alone, as
// format_paragraph sees it: formulas, then hard breaks (which it drops).
bool may_be_lone_formula(const velmora::Inlines& inlines) {
  const auto first_break =
      std::find_if_not(inlines.begin(), inlines.end(), [](const velmora::Inline& element) {
        return std::holds_alternative<velmora::Math>(element);
      });
  return std::all_of(first_break, inlines.end(), [](const velmora::Inline& element) {
    return std::holds_alternative<velmora::LineBreak>(element);
  });
}

}  // namespace

std::string BlankEndsStream::add(std::string_view text, bool last) {
  held_ += text;
  std::string out;
  if (!started_) {
    const std::size_t first = held_.find_first_not_of(END_BLANKS);
    if (first == std::string::npos) {
      held_.clear();
      return out;
    }
    held_.erase(0, first);
    started_ = true;
    std::size_t end = 0;
    if (unicode_text::is_white_space(unicode_text::next_code_point(held_, end))) {
      out = blank_ends_as_references(held_.substr(0, end));
      held_.erase(0, end);
    }
  }
  const std::size_t end = held_.find_last_not_of(END_BLANKS) + 1;
  if (last) {
    held_.erase(end);
    if (!held_.empty()) {
      const std::size_t start = character_start(held_, held_.size());
      held_.replace(start, held_.size() - start, blank_ends_as_references(held_.substr(start)));
    }
    out += held_;
    held_.clear();
    return out;
  }
  // The last character may end the text, whose blanks after it go.
  const std::size_t keep = end == 0 ? 0 : character_start(held_, end);
  out.append(held_, 0, keep);
  held_.erase(0, keep);
  return out;
}

std::string LineStartsStream::add(std::string_view text, bool last) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (!deciding_) {
      const std::size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) {
        out.append(text, pos);
        break;
      }
      out.append(text, pos, end + 1 - pos);
      pos = end + 1;
      deciding_ = true;
      continue;
    }
    const char c = text[pos++];
    if (c == '\n') {
      out += escape_line_starts(head_, false);
      out += '\n';
      head_.clear();
      continue;
    }
    head_ += c;
    if (line_start_decided(head_)) {
      out += escape_line_starts(head_, false);
      head_.clear();
      deciding_ = false;
    }
  }
  if (last && deciding_) {
    out += escape_line_starts(head_, false);
    head_.clear();
  }
  return out;
}

std::string DefinitionStartStream::add(std::string_view text, bool last) {
  if (decided_) return std::string(text);
  held_ += text;
  std::optional<bool> starts = std::nullopt;
  // Looked at again once the text has doubled: a long start that stays open
  // is scanned a few times at most.
  if (last || held_.size() >= look_at_) {
    starts = starts_like_definition(held_);
    look_at_ = 2 * held_.size();
  }
  if (!starts && !last) return {};
  decided_ = true;
  if (starts.value_or(false)) held_.insert(0, 1, '\\');
  return std::exchange(held_, {});
}

ParagraphStream::ParagraphStream(WriteContext& context, std::int32_t width)
    : context_(context), width_(width), nesting_(context), inlines_(context) {
  if (context.options.wrap) wrap_.emplace(std::max(width, MIN_WRAP_WIDTH));
}

std::string ParagraphStream::add(velmora::Inlines inlines) {
  if (!streaming_) {
    formula_.reserve(formula_.size() + inlines.size());
    for (velmora::Inline& element : inlines) formula_.push_back(std::move(element));
    if (may_be_lone_formula(formula_)) return {};
    streaming_ = true;
    inlines = std::exchange(formula_, {});
  }
  return onward(inlines_.add(std::move(inlines)), false);
}

std::string ParagraphStream::finish() {
  if (!streaming_) return format_paragraph(std::exchange(formula_, {}), width_, context_);
  return onward(inlines_.finish(), true);
}

// The text through the steps after the inlines, in format_paragraph's order.
std::string ParagraphStream::onward(std::string text, bool last) {
  text = blank_ends_.add(text, last);
  if (wrap_) text = wrap_->add(text, last);
  text = line_starts_.add(text, last);
  return definition_start_.add(text, last);
}

}  // namespace mirvel::formatter
