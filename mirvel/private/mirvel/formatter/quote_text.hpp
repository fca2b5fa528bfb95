#pragma once

// A block quote of the formatter's text given a block at a time, so that a
// long quote is never held whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"
#include "velmora/ast.hpp"

namespace mirvel::formatter {

constexpr std::int32_t QUOTE_INDENT = 4;
constexpr std::string_view QUOTE_PREFIX = ">   ";

// The text of a line of a quote's inner block as the quote holds it: each
// physical line behind ">   ", after a ">" line unless it is the first.
std::string quoted(std::string_view text, bool first);

// A quote formatted to `width` as format_block formats it, its depth held
// while it is open. Its text is the one Line of the quote formatted whole,
// given in Lines one after another: the first preceded by a blank line,
// every later one continuing it on the next line.
class QuoteText {
 public:
  QuoteText(std::int32_t width, WriteContext& context);

  std::vector<Line> add(velmora::Block block, WriteContext& context);
  // The lines of a block of the quote formatted elsewhere (a list or a
  // quote of it given in pieces), to `inner_width()`.
  std::vector<Line> quote(std::vector<Line> lines);
  // Such a block opens and closes in the quote's sequence of blocks, as a
  // list does.
  ListMarkers open_list(const velmora::Block& list);
  void close_list(bool wrote);
  // A quote without blocks is a ">" line alone.
  std::vector<Line> finish();

  std::int32_t inner_width() const { return width_ - QUOTE_INDENT; }
  // Whether some line written of it is not blank.
  bool wrote() const { return wrote_; }

 private:
  Nesting nesting_;
  BlockSequence blocks_;
  std::int32_t width_;
  bool given_blocks_ = false;
  bool wrote_ = false;
};

}  // namespace mirvel::formatter
