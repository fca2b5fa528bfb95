#include "mirvel/encoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "velmora/utf8.hpp"

namespace {

using namespace std::string_view_literals;
using mirvel::encoding::Utf8Error;

TEST(EncodingClassify, NamesTheEncodingClass) {
  const struct {
    std::string_view bytes;
    std::string_view expected;
  } rows[] = {
      {"\xFF\xFE\x00\x00"sv, "utf-32-le"},
      {"\xFF\xFE\x41\x00"sv, "utf-16-le"},
      {"\xFF\xFE\x00"sv, "utf-16-le"},
      {"\x00\x00\xFE\xFF"sv, "utf-32-be"},
      {"\xFE\xFF\x00\x41"sv, "utf-16-be"},
      {"\xEF\xBB\xBF\xFF\xFE"sv, "utf-8-bom"},
      {"\xEF\xBB"sv, "non-utf8-legacy"},
      {"ab\x00"
       "cd"sv,
       "utf-16-no-bom"},
      {""sv, "utf-8"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80"sv, "utf-8"},
      {"\xE9"sv, "non-utf8-legacy"},
      {"caf\xE9 na\xEFve"sv, "non-utf8-legacy"},
      {"\xED\xA0\x80"sv, "non-utf8-legacy"},  // an encoded surrogate
      {"\xC0\xAF"sv, "non-utf8-legacy"},      // an overlong form
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mirvel::encoding::classify(row.bytes), row.expected)
        << "bytes of length " << row.bytes.size() << ": " << row.bytes;
  }
}

TEST(EncodingReplacementChars, CountsEachReplacementCharacter) {
  EXPECT_EQ(mirvel::encoding::count_replacement_chars(""), 0u);
  EXPECT_EQ(mirvel::encoding::count_replacement_chars("plain"), 0u);
  EXPECT_EQ(mirvel::encoding::count_replacement_chars("\xEF\xBF\xBD\xEF\xBF\xBDx\xEF\xBF\xBD"), 3u);
  // U+FFFC and U+FFFE share the first two bytes and are not counted.
  EXPECT_EQ(mirvel::encoding::count_replacement_chars("\xEF\xBF\xBC\xEF\xBF\xBE"), 0u);
}

TEST(EncodingValidate, ReportsWhereDecodingStops) {
  const struct {
    std::string_view bytes;
    std::optional<Utf8Error> expected;
  } rows[] = {
      {"", std::nullopt},
      {"h\xC3\xA9llo \xE2\x82\xAC \xF4\x8F\xBF\xBF", std::nullopt},
      {"abc\xFF", Utf8Error{3, 1}},
      {"ab\xE2\x82", Utf8Error{2, std::nullopt}},  // ends inside a character
      {"ab\xE2\x82z", Utf8Error{2, 2}},
      {"\xF0\x9F\x98z", Utf8Error{0, 3}},
      {"\xF4\x90\x80\x80", Utf8Error{0, 1}},  // above U+10FFFF
      {"\xED\xBF\xBF", Utf8Error{0, 1}},
      // Long ASCII stretches are passed over eight bytes at a time.
      {"abcdefghijklmnop\xFF", Utf8Error{16, 1}},
      {"abcdefgh\xC3\xA9ijklmnopq\x80rstuvwxyz", Utf8Error{19, 1}},
      {"abcdefg\xE2\x82\xACijklmnopqrstuvwxyz\xE2\x82", Utf8Error{28, std::nullopt}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mirvel::encoding::first_utf8_error(row.bytes), row.expected) << row.bytes;
  }
  EXPECT_EQ((Utf8Error{3, 1}).debug(), "Utf8Error { valid_up_to: 3, error_len: Some(1) }");
  EXPECT_EQ((Utf8Error{2, std::nullopt}).debug(), "Utf8Error { valid_up_to: 2, error_len: None }");
}

// Where stepping one sequence at a time stops: what passing over ASCII a
// stretch at a time must agree with.
std::optional<Utf8Error> stepped_error(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const velmora::utf8::Step step = velmora::utf8::step_at(bytes, at);
    if (!step.valid)
      return Utf8Error{at, step.truncated ? std::nullopt : std::optional(step.length)};
    at += step.length;
  }
  return std::nullopt;
}

// A sequence, valid or not, at every place in and after long ASCII (NUL bytes
// among it), so that it falls at each place of the 64- and 8-byte stretches.
TEST(EncodingValidate, LongAsciiStopsWhereSteppingStops) {
  std::string ascii;
  for (int i = 0; i < 200; ++i) ascii += static_cast<char>(i % 97 == 0 ? '\0' : ' ' + i % 95);
  const std::string_view sequences[] = {
      "\xFF", "\x80", "\xC3\xA9", "\xE2\x82", "\xF0\x9F\x98\x80", "\xED\xA0\x80"};
  for (const std::string_view sequence : sequences) {
    for (std::size_t place = 0; place <= ascii.size(); ++place) {
      const std::string bytes =
          ascii.substr(0, place) + std::string(sequence) + ascii.substr(place);
      const std::string at_end = ascii.substr(0, place) + std::string(sequence);
      EXPECT_EQ(mirvel::encoding::first_utf8_error(bytes), stepped_error(bytes)) << place;
      EXPECT_EQ(mirvel::encoding::first_utf8_error(at_end), stepped_error(at_end)) << place;
    }
  }
  EXPECT_EQ(mirvel::encoding::first_utf8_error(ascii), std::nullopt);
}

TEST(EncodingDecodeLossy, ReplacesEachInvalidSequenceOnce) {
  const struct {
    std::string_view bytes;
    std::string_view expected;
  } rows[] = {
      {"caf\xE9 na\xEFve", "caf\xEF\xBF\xBD na\xEF\xBF\xBDve"},
      {"ok \xC3\xA9", "ok \xC3\xA9"},
      {"\xE2\x82z", "\xEF\xBF\xBDz"},  // a truncated sequence is one replacement
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"", ""},
      // ASCII is stepped over by words: sequences across and after them.
      {"abcdefg\xC3\xA9hijklmno\xFF", "abcdefg\xC3\xA9hijklmno\xEF\xBF\xBD"},
      {"sixteen ascii b\xE2\x82", "sixteen ascii b\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mirvel::encoding::decode_lossy(row.bytes), row.expected) << row.bytes;
  }
}

}  // namespace
