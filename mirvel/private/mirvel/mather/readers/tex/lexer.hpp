#pragma once

// Turns the TeX text of one formula into tokens, one at a time. It never
// fails: malformed UTF-8 reads as U+FFFD, and every text ends in Eof (as does
// a U+0000 inside it).

#include <cstddef>
#include <string_view>

#include "mirvel/mather/readers/tex/token.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::mather::readers::tex::lexer {

class Lexer {
 public:
  explicit Lexer(std::string_view text);

  // The current character, then advances by one character. Defined here:
  // it runs for every character, in the lexer and in the parser.
  char32_t read_char() {
    const char32_t c = current_;
    current_ = peek_;
    current_offset_ = peek_offset_;
    peek_offset_ = position_;
    peek_ = decode_next();
    return c;
  }
  // A number starting at the current character: digits with at most one "."
  // that is followed by a digit.
  token::Token read_number();
  token::Token next_token();

  char32_t current() const { return current_; }
  // The byte offset of the current character in the text.
  std::size_t offset() const { return current_offset_; }

 private:
  // The character at the read position (U+0000 past the end), moving past
  // it. An ASCII byte, most of any TeX, is its own character.
  char32_t decode_next() {
    if (position_ >= text_.size()) return 0;
    const auto byte = static_cast<unsigned char>(text_[position_]);
    if (byte < 0x80) {
      ++position_;
      return byte;
    }
    return unicode_text::next_code_point(text_, position_);
  }
  token::Token read_command();

  std::string_view text_;
  std::size_t position_ = 0;  // byte offset of the character after `peek_`
  char32_t current_ = 0;
  char32_t peek_ = 0;
  std::size_t current_offset_ = 0;
  std::size_t peek_offset_ = 0;
};

}  // namespace mirvel::mather::readers::tex::lexer
