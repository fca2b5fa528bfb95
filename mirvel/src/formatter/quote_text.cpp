#include "mirvel/formatter/quote_text.hpp"

#include <utility>

namespace mirvel::formatter {

std::string quoted(std::string_view text, bool first) {
  std::string piece = first ? "" : "\n>\n";
  piece += prefix_lines(text, QUOTE_PREFIX, QUOTE_PREFIX);
  return piece;
}

QuoteText::QuoteText(std::int32_t width, WriteContext& context)
    : nesting_(context), width_(width) {}

std::vector<Line> QuoteText::add(velmora::Block block, WriteContext& context) {
  given_blocks_ = true;
  if (nesting_.too_deep()) return {};
  return quote(blocks_.format(std::move(block), inner_width(), context));
}

// A Line of a block, after the quote's first, follows a ">" line, so that
// the blocks read back as one quote; a Line that continues the one before
// it (a later block of a quote inside this one, or inside one of its list
// items, given a block at a time) follows it directly.
std::vector<Line> QuoteText::quote(std::vector<Line> lines) {
  std::vector<Line> out;
  if (nesting_.too_deep()) return out;
  for (Line& line : lines) {
    if (is_blank(line.text)) continue;
    std::string text = prefix_lines(line.text, QUOTE_PREFIX, QUOTE_PREFIX);
    if (!wrote_) {
      out.push_back(Line{std::move(text), true});
    } else {
      out.push_back(Line{line.continues ? std::move(text) : ">\n" + text, false, true});
    }
    wrote_ = true;
  }
  return out;
}

ListMarkers QuoteText::open_list(const velmora::Block& list) {
  given_blocks_ = true;
  return blocks_.open_list(list);
}

void QuoteText::close_list(bool wrote) {
  blocks_.close_list(wrote);
}

std::vector<Line> QuoteText::finish() {
  if (given_blocks_ || nesting_.too_deep()) return {};
  wrote_ = true;
  return one_line(">");
}

}  // namespace mirvel::formatter
