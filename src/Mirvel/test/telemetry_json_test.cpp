// The JSON values of telemetry: reading host-given texts, compact writing, number forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mirvel/telemetry/json.hpp"

namespace mirvel::telemetry::json {
namespace {

TEST(JsonRead, RoundTripsValidTextsInCompactForm) {
  struct Row {
    std::string text;
    std::string written;
  };
  const Row rows[] = {
      {" { \"b\" : [1, -2, 2.5, true, false, null], \"a\" : \"x\" } ",
       "{\"a\":\"x\",\"b\":[1,-2,2.5,true,false,null]}"},
      {"{\"k\":1,\"k\":2}", "{\"k\":2}"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "1.8446744073709552e19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1E2", "100.0"},
      {"-0", "0"},
      {"\"\\u00e9\\ud83d\\ude00\\n\\/\"", "\"\xC3\xA9\xF0\x9F\x98\x80\\n/\""},
      {"\"\\u0001\\u001f\\u007f\"", "\"\\u0001\\u001f\x7f\""},
      {"[]", "[]"},
      {"{}", "{}"},
  };
  for (const Row& row : rows) {
    const auto value = parse(row.text);
    ASSERT_TRUE(value) << row.text;
    EXPECT_EQ(write(*value), row.written) << row.text;
  }
}

TEST(JsonRead, RejectsBrokenTruncatedAndHostileTexts) {
  const std::string too_deep = std::string(128, '[') + std::string(128, ']');
  const std::string deepest = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse(deepest));
  const std::string rows[] = {
      "",      " ",     "{",        "{\"a\":1",  "{\"a\" 1}",   "{\"a\":1,}",  "[1,]",     "[1 2]",
      "{1:2}", "01",    "1.",       ".5",        "1e",          "-",           "+1",       "tru",
      "nul",   "\"abc", "\"\\x\"",  "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"a\tb\"", "1 2",
      "1e400", "NaN",   "Infinity", too_deep,    "{\"a\":[}",
  };
  for (const std::string& text : rows) EXPECT_FALSE(parse(text)) << text;
}

TEST(JsonWrite, NumbersTakeTheShortestRoundTripForm) {
  struct Row {
    double value;
    const char* text;
  };
  const Row rows[] = {
      {3, "3.0"},
      {0, "0.0"},
      {-0.0, "-0.0"},
      {2.5, "2.5"},
      {-17, "-17.0"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {9999999999999998, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e17, "1.5e17"},
      {123456.789, "123456.789"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.25e-7, "1.25e-7"},
      {18446744073709551615.0, "1.8446744073709552e19"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Row& row : rows) EXPECT_EQ(write_number(row.value), row.text) << row.text;
}

TEST(JsonWrite, EscapesOnlyWhatJsonRequires) {
  EXPECT_EQ(quote("a\"b\\c\b\f\n\r\t\x01\x1f\x7f/\xC3\xA9"),
            "\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001\\u001f\x7f/\xC3\xA9\"");
}

}  // namespace
}  // namespace mirvel::telemetry::json
