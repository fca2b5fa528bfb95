#pragma once

// A top-level paragraph whose inlines come a piece at a time, written as the
// paragraph of them all is: its text through the steps format_paragraph
// takes it through, each a step over text given a part at a time, so that
// each piece's text is written as it comes and the paragraph is never held.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirvel/formatter.hpp"
#include "mirvel/formatter/context.hpp"
#include "mirvel/formatter/wrap.hpp"
#include "velmora/ast.hpp"

namespace mirvel::formatter {

// text_with_blank_ends() of a text given a part at a time: what add() gives
// back, one part after another, is the text without its ASCII blanks at
// either end and with a blank character there written as a character
// reference. Held: the blanks at the end so far and the character before
// them.
class BlankEndsStream {
 public:
  std::string add(std::string_view text, bool last);

 private:
  std::string held_;
  bool started_ = false;  // the text's first character is written
};

// escape_line_starts() of paragraph text (not a lone formula) given a part
// at a time. Held: the start of a line until its first characters decide
// whether it is escaped.
class LineStartsStream {
 public:
  std::string add(std::string_view text, bool last);

 private:
  std::string head_;      // the start of the current line, while undecided
  bool deciding_ = true;  // the current line's escape is not decided yet
};

// The backslash in front of paragraph text that starts like a link
// reference definition, for text given a part at a time. Held: the text
// while its start may still be one.
class DefinitionStartStream {
 public:
  std::string add(std::string_view text, bool last);

 private:
  std::string held_;
  std::size_t look_at_ = 0;  // the size of held_ from which it is looked at again
  bool decided_ = false;
};

class ParagraphStream {
 public:
  // The paragraph is one block of the document, `width` wide.
  ParagraphStream(WriteContext& context, std::int32_t width);

  // The text of the paragraph known once `inlines` are in.
  std::string add(velmora::Inlines inlines);
  // The rest of the text, once the last piece is in.
  std::string finish();

 private:
  std::string onward(std::string text, bool last);

  WriteContext& context_;
  std::int32_t width_;
  Nesting nesting_;
  // The inlines while they may still be one formula alone, which is written
  // otherwise (format_paragraph writes it once it is whole).
  velmora::Inlines formula_;
  bool streaming_ = false;
  InlinePieces inlines_;
  BlankEndsStream blank_ends_;
  std::optional<WrapStream> wrap_;
  LineStartsStream line_starts_;
  DefinitionStartStream definition_start_;
};

}  // namespace mirvel::formatter
