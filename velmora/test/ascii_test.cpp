// The ASCII character classes against the C library's in the "C" locale, for
// every byte and for code points past ASCII, which are in none of them.

#include "velmora/ascii.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace velmora {
namespace {

TEST(Ascii, ClassesAreTheCLocalesForAsciiAndEmptyBeyond) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char c = static_cast<char>(byte);
    const bool ascii = byte < 0x80;
    EXPECT_EQ(is_ascii_upper(c), ascii && std::isupper(byte) != 0);
    EXPECT_EQ(is_ascii_lower(c), ascii && std::islower(byte) != 0);
    EXPECT_EQ(is_ascii_letter(c), ascii && std::isalpha(byte) != 0);
    EXPECT_EQ(is_ascii_digit(c), ascii && std::isdigit(byte) != 0);
    EXPECT_EQ(is_ascii_alnum(c), ascii && std::isalnum(byte) != 0);
    EXPECT_EQ(is_ascii_hex_digit(c), ascii && std::isxdigit(byte) != 0);
    EXPECT_EQ(ascii_lower(c), ascii ? static_cast<char>(std::tolower(byte)) : c);
  }
  // Code points whose low byte is a letter or a digit.
  for (char32_t c : {U'\u0141', U'\u0130', U'\uFF41', U'\U00010030'}) {
    EXPECT_FALSE(is_ascii_letter(c) || is_ascii_alnum(c) || is_ascii_hex_digit(c));
  }
}

}  // namespace
}  // namespace velmora
