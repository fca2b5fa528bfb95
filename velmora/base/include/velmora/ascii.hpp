#pragma once

// The project's one set of ASCII character classes, for the syntaxes that
// are ASCII whatever text they carry (JSON, TeX, BibTeX, citation keys,
// locators, DOCX values, file extensions). A code point or byte outside
// ASCII is in none of them; a char is taken as its code unit, so a byte of a
// UTF-8 sequence never matches.

namespace velmora {

constexpr bool is_ascii_upper(char32_t c) {
  return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_lower(char32_t c) {
  return c >= 'a' && c <= 'z';
}

constexpr bool is_ascii_letter(char32_t c) {
  return is_ascii_upper(c) || is_ascii_lower(c);
}

constexpr bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_ascii_alnum(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c);
}

constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// An ASCII capital letter in lower case; any other byte unchanged.
constexpr char ascii_lower(char c) {
  return is_ascii_upper(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace velmora
