#pragma once

// What the converters know of mathematical characters: the symbol table (class
// and TeX spellings of each character), the font table (alphabet and base of
// each styled letter or digit), the command map from TeX command names to
// characters, and the Unicode properties the readers classify characters by.
//
// All tables are generated at build time (tables/gen_math_tables.py) from the
// symbol list and the Unicode Character Database, sorted by code point (the
// command keys by name), and searched by binary search. They are constant, so
// any thread may read them. Their texts are places in one generated string,
// not pointers: a table of pointers would be written by the loader each time
// the library starts.

#include <cstdint>
#include <map>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "mirvel/mather/ast.hpp"
#include "mirvel/text_place.hpp"

namespace mirvel::mather::symbols {

// How a character behaves in a formula. There is no code 12.
enum class SymbolClass : std::uint8_t {
  Ordinary = 0,
  LargeOperator = 1,
  Binary = 2,
  Relation = 3,
  Opening = 4,
  Closing = 5,
  Punctuation = 6,
  Accent = 7,
  Fence = 8,
  OverBracket = 9,
  UnderBracket = 10,
  Alphabetic = 11,
  Radical = 13,
};

// The spelling at an index of the list of every row's spellings.
std::string_view spelling_at(std::size_t index);

struct SymbolRow {
  std::uint16_t first_spelling;
  std::uint16_t spelling_count;
  char32_t code_point;
  SymbolClass symbol_class;

  // TeX spellings in their fixed order; the first is the preferred one.
  auto spellings() const {
    return std::views::iota(std::size_t{first_spelling},
                            std::size_t{first_spelling} + spelling_count) |
           std::views::transform(spelling_at);
  }
};

struct FontRow {
  char32_t code_point;
  ast::MathFont font;
  char32_t base;
};

// A command name (without its backslash) and the character it denotes.
struct CommandKey {
  text_place::TextPlace name_place;
  char32_t code_point;

  std::string_view name() const;
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

// A character and its negated form (the character with U+0338 composed).
struct Negation {
  char32_t base;
  char32_t negated;
};

// The rows in ascending order of code point.
extern const std::span<const SymbolRow> SYMBOL_TABLE;
extern const std::span<const FontRow> FONT_TABLE;
// The command map: one key per distinct backslash spelling of the symbol
// table, in ascending byte order of the name. A spelling listed under several
// characters maps to the lowest of them.
extern const std::span<const CommandKey> COMMANDS;

std::optional<SymbolClass> get_symbol_type(char32_t code_point);
// The first spelling of the character, as stored (with its backslash where it
// has one); none for a character without a row or without spellings.
std::optional<std::string> get_symbol_command(char32_t code_point);
std::optional<std::pair<ast::MathFont, char32_t>> get_font(char32_t code_point);
// The character of a command name given without its backslash.
std::optional<char32_t> lookup_command(std::string_view name);

// Whether a command name comes before another in byte order, the order of
// the command map and of the TeX lexer's fixed table. The first bytes, which
// decide most steps of a search among names, are compared inline.
inline bool name_before(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a.front() != b.front())
    return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
  return a < b;
}

// Builds the command map from the symbol table by walking it from the last
// row and spelling to the first, later insertions replacing earlier ones.
// COMMANDS is this map computed at build time; the function states the rule.
std::map<std::string, char32_t, std::less<>> init_commands();

// The Unicode Alphabetic property.
bool is_alphabetic(char32_t code_point);
// The number categories Nd, Nl and No.
bool is_number(char32_t code_point);
// The character that composes the base with U+0338 ("=" gives U+2260), if
// Unicode has one.
std::optional<char32_t> negated(char32_t base);

}  // namespace mirvel::mather::symbols
