#pragma once

// Turns the TeX text of one formula into tokens, one at a time. It never
// fails: malformed UTF-8 reads as U+FFFD, and every text ends in Eof (as does
// a U+0000 inside it).

#include <cstddef>
#include <string_view>

#include "mirvel/mather/readers/tex/token.hpp"

namespace mirvel::mather::readers::tex::lexer {

class Lexer {
 public:
  explicit Lexer(std::string_view text);

  // The current character, then advances by one character.
  char32_t read_char();
  // A number starting at the current character: digits with at most one "."
  // that is followed by a digit.
  token::Token read_number();
  token::Token next_token();

  char32_t current() const { return current_; }
  // The byte offset of the current character in the text.
  std::size_t offset() const { return current_offset_; }

 private:
  char32_t decode_next();
  token::Token read_command();

  std::string_view text_;
  std::size_t position_ = 0;  // byte offset of the character after `peek_`
  char32_t current_ = 0;
  char32_t peek_ = 0;
  std::size_t current_offset_ = 0;
  std::size_t peek_offset_ = 0;
};

}  // namespace mirvel::mather::readers::tex::lexer
