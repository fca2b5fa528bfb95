#pragma once

// The tokens of TeX math, as the lexer makes them and the parser reads them,
// and the command table that gives each TeX command its token.

#include <cstdint>
#include <string>
#include <string_view>

#include "mirvel/mather/ast.hpp"

namespace mirvel::mather::readers::tex::token {

// The token kinds, in the order of their ordinals. The end of the text is
// `Eof` here (EOF is a C macro); its debug name is "EOF" like the others'.
enum class Kind : std::uint8_t {
  Eof,
  Begin,
  End,
  Ampersand,
  NewLine,
  Left,
  Right,
  Middle,
  Paren,
  LBrace,
  RBrace,
  Frac,
  Underscore,
  Circumflex,
  Binom,
  Substack,
  Overset,
  Underset,
  Boxed,
  Phantom,
  Overbrace,
  Underbrace,
  Arrow,
  Sqrt,
  Integral,
  Lim,
  Space,
  Style,
  Big,
  Over,
  Under,
  Operator,
  BigOp,
  Number,
  Function,
  OperatorName,
  Text,
  Command,
  Ignored,
  Limits,
  Whitespace,
};

// One token: its kind and the payload that kind carries. Fields a kind does
// not carry keep their defaults, so equality compares kind and payload. A
// token owns nothing: its text is a view of the formula text or of the
// command table, so a token (and a parse error holding one) lives no longer
// than the text it was read from.
struct Token {
  // The one-byte fields first: the token takes 32 bytes, no padding.
  Kind kind = Kind::Eof;
  ast::MathFont font = ast::MathFont::Normal;  // Style, Text
  ast::FracKind frac = ast::FracKind::Normal;  // Frac
  bool flag = false;                           // Ignored, Limits
  // Paren, Overbrace, Underbrace, Arrow, Integral, Over, Under, Operator, BigOp.
  char32_t character = 0;
  // Space (em) and Big (size).
  std::int32_t numerator = 0;
  std::int32_t denominator = 0;
  // Lim and Function (a fixed name), Number (digits), Command (the name).
  std::string_view text;

  bool operator==(const Token&) const = default;

  // Defined here, so that the lexer and the parser, which make them for
  // every character, build them in place.
  static constexpr Token of(Kind kind) {
    Token t;
    t.kind = kind;
    return t;
  }
  static constexpr Token with_character(Kind kind, char32_t character) {
    Token t = of(kind);
    t.character = character;
    return t;
  }
  static constexpr Token with_text(Kind kind, std::string_view text) {
    Token t = of(kind);
    t.text = text;
    return t;
  }
  static constexpr Token with_ratio(Kind kind, std::int32_t numerator, std::int32_t denominator) {
    Token t = of(kind);
    t.numerator = numerator;
    t.denominator = denominator;
    return t;
  }

  // The token of a TeX command, given by its name without the backslash: the
  // fixed command table first, then the symbol table's command map, else a
  // Command token viewing the name.
  static Token from_command(std::string_view name);
};

// The debug form parse errors show: the kind name, then the payload in
// parentheses ("Paren('(')", "Space(2, 9)", "Lim(\"lim inf\")").
std::string debug(const Token& token);

// The number of names in the fixed command table, and each name by its
// index (in byte order).
std::size_t fixed_command_count();
std::string_view fixed_command_name(std::size_t index);
// Whether a big-operator command of the fixed table ("\sum", "\bigcup")
// gives the character: the operators whose limits stack unless told otherwise.
bool is_big_operator(char32_t c);

}  // namespace mirvel::mather::readers::tex::token
