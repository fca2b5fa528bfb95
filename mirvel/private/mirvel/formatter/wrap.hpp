#pragma once

// Line wrapping and display width of Markdown text: text and a width in, text
// out, whatever document the text was written from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvel::formatter {

// Text broken at single spaces into lines of at most `width` display columns
// (a wider word stands alone); existing "\n" stay.
std::string wrap(std::string_view text, std::int32_t width);

// wrap() of a text given a part at a time: the parts one after another are
// the text, and what add() gives back, one after another, is wrap() of it.
// The words of a line are written as soon as the breaks before them are
// known; what is held is the line's end from its last word, or from an
// opener that the line so far does not close (of a code span, a formula or a
// destination in angle brackets), as its closer decides where the line may
// break.
class WrapStream {
 public:
  explicit WrapStream(std::int32_t width);

  // The wrapped text known once `text` is in; with `last`, the rest.
  std::string add(std::string_view text, bool last);

 private:
  void write_settled(std::string& out);
  void end_line(std::string& out);
  // Places the words of `body`, whose unbreakable stretches are `ranges`,
  // up to the first break at or after `until` (all of them for npos).
  void place_words(std::string_view body,
                   const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                   std::size_t until, std::string& out);
  void place(std::string_view word, std::string& out);

  std::size_t columns_;
  std::string line_;         // the current line from its first word not written
  std::size_t scan_at_ = 0;  // the size of line_ from which it is looked at again
  bool line_empty_ = true;   // the wrapped line being written has nothing yet
  std::size_t line_width_ = 0;
  std::size_t spaces_ = 0;  // spaces of empty words, dropped at a break
};

// Terminal columns of a text: East Asian wide and fullwidth characters count
// two, marks, format and control characters none, all others one.
std::size_t display_width(std::string_view text);

// Calls on_line with each physical line of the text, the empty ones and the
// one after a final "\n" included.
template <typename OnLine>
void for_each_physical_line(std::string_view text, const OnLine& on_line) {
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    on_line(text.substr(start, end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

}  // namespace mirvel::formatter
