/*
 * Walks UTF-8 text by code point on top of one decoder that accepts only well-formed sequences.
 * Validation stops at the first sequence the decoder refuses, while next_code_point replaces a
 * refused byte and goes on. Trimming is built on the latter, so it also gets through malformed
 * text.
 */
#include "mirvel/telemetry/text.hpp"

#include <array>
#include <utility>

namespace mirvel::telemetry::text {
namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Code points with the Unicode White_Space property, as inclusive ranges.
constexpr std::array<std::pair<char32_t, char32_t>, 10> WHITE_SPACE = {{
    {0x0009, 0x000D},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Length of the well-formed sequence at `pos` and its code point, or length 0 when the bytes
// there are not well-formed UTF-8.
std::size_t decode(std::string_view text, std::size_t pos, char32_t& out) {
  // `pos` must be below the size of the text.
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its later bytes are read.
  if (text.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(byte)) return 0;
    value = (value << 6) | (byte & 0x3F);
  }
  // The minimum turns away overlong forms: E0 80 80 decodes to 0, below 0x800.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    char32_t c;
    const std::size_t length = decode(bytes, pos, c);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  char32_t c;
  const std::size_t length = decode(text, pos, c);
  if (length == 0) {
    // Only one byte is skipped, so a good sequence right after it is still found, and a caller's
    // loop always advances.
    ++pos;
    return REPLACEMENT;
  }
  pos += length;
  return c;
}

bool is_white_space(char32_t c) {
  for (const auto& [first, last] : WHITE_SPACE) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(next_code_point(text, next))) break;
    begin = next;
  }
  // Read forwards, `end` moves past each code point that is not white space. Inner blanks are
  // therefore kept and trailing ones dropped; text of white space alone gives an empty view.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    if (!is_white_space(next_code_point(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

}  // namespace mirvel::telemetry::text
