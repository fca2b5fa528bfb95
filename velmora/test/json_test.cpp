#include "velmora/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace velmora::json {
namespace {

struct SyntaxCase {
  std::string text;
  std::string message;
  std::size_t line;
  std::size_t column;
};

// Every message of the reader, with the place where it stops.
TEST(JsonReader, SyntaxErrorsHaveExactMessagesAndPlaces) {
  const SyntaxCase cases[] = {
      {"", "EOF while parsing a value", 1, 0},
      {"   ", "EOF while parsing a value", 1, 3},
      {"[", "EOF while parsing a list", 1, 1},
      {"[1", "EOF while parsing a list", 1, 2},
      {"[1,", "EOF while parsing a value", 1, 3},
      {"{", "EOF while parsing an object", 1, 1},
      {"{\"a\"", "EOF while parsing an object", 1, 4},
      {"{\"a\":", "EOF while parsing a value", 1, 5},
      {"{\"a\":1,", "EOF while parsing a value", 1, 7},
      {"\"abc", "EOF while parsing a string", 1, 4},
      {"\"ab\\", "EOF while parsing a string", 1, 4},
      {"\"\\u12", "EOF while parsing a string", 1, 5},
      {"x", "expected value", 1, 1},
      {"[,1]", "expected value", 1, 2},
      {"\xef\xbb\xbf{}", "expected value", 1, 1},
      {"nul", "EOF while parsing a value", 1, 3},
      {"nulx", "expected ident", 1, 4},
      {"trve", "expected ident", 1, 3},
      {"fals", "EOF while parsing a value", 1, 4},
      {"{\"a\" 1}", "expected `:`", 1, 6},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
      {"{1:2}", "key must be a string", 1, 2},
      {"{,}", "key must be a string", 1, 2},
      {"[1,]", "trailing comma", 1, 4},
      {"{\"a\":1,}", "trailing comma", 1, 8},
      {"{} x", "trailing characters", 1, 4},
      {"1 2", "trailing characters", 1, 3},
      {"\"\\x\"", "invalid escape", 1, 3},
      {"\"\\u12x4\"", "unexpected end of hex escape", 1, 6},
      {"\"\\uD800\"", "lone leading surrogate in hex escape", 1, 8},
      {"\"\\uD800\\n\"", "lone leading surrogate in hex escape", 1, 9},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape", 1, 13},
      {"\"\\uDC00\"", "invalid unicode code point", 1, 7},
      {"\"\xff\"", "invalid unicode code point", 1, 3},
      {"\"\xc3\"", "invalid unicode code point", 1, 3},
      {"\"\xed\xa0\x80\"", "invalid unicode code point", 1, 5},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string", 2, 0},
      {"01", "invalid number", 1, 2},
      {"-x", "invalid number", 1, 2},
      {"-", "EOF while parsing a value", 1, 1},
      {"1.", "EOF while parsing a value", 1, 2},
      {"1.x", "invalid number", 1, 3},
      {"1e", "EOF while parsing a value", 1, 2},
      {"1e+", "EOF while parsing a value", 1, 3},
      {"1ex", "invalid number", 1, 3},
      {"1e400", "number out of range", 1, 5},
      {"-1.5e999", "number out of range", 1, 8},
      {"1e99999999999", "number out of range", 1, 12},
      {"{\n  \"a\": x\n}", "expected value", 2, 8},
      {"[\n1,\n\n2 3]", "expected `,` or `]`", 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text);
      ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(e.position(), (Position{c.line, c.column}));
      EXPECT_EQ(std::string(e.what()), describe_error(c.message, Position{c.line, c.column}));
    }
  }
}

TEST(JsonReader, DescriptionEscapesTheMessage) {
  EXPECT_EQ(describe_error("control character (\\u0000-\\u001F) found while parsing a string",
                           Position{2, 0}),
            "Error(\"control character (\\\\u0000-\\\\u001F) found while parsing a string\", "
            "line: 2, column: 0)");
}

TEST(JsonReader, NestingLimitIs127Levels) {
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_NO_THROW(parse(ok));
  std::string deep = std::string(128, '[') + std::string(128, ']');
  try {
    parse(deep);
    FAIL() << "parsed";
  } catch (const ParseError& e) {
    EXPECT_EQ(e.message(), "recursion limit exceeded");
    EXPECT_EQ(e.position(), (Position{1, 128}));
  }
  std::string mixed;
  for (int i = 0; i < 64; ++i) mixed += "{\"a\":[";
  try {
    parse(mixed);
    FAIL() << "parsed";
  } catch (const ParseError& e) {
    EXPECT_EQ(e.message(), "recursion limit exceeded");
  }
  // Siblings do not add up: the budget is given back after each container.
  std::string wide = "[";
  for (int i = 0; i < 1000; ++i) wide += std::string(100, '[') + std::string(100, ']') + ",";
  wide += "0]";
  EXPECT_NO_THROW(parse(wide));
}

TEST(JsonReader, NumbersKeepTheirKind) {
  EXPECT_EQ(parse("0").kind(), Value::Kind::Unsigned);
  EXPECT_EQ(parse("18446744073709551615"), Value(std::uint64_t{18446744073709551615u}));
  EXPECT_EQ(parse("18446744073709551616").kind(), Value::Kind::Float);
  EXPECT_EQ(*parse("18446744073709551616").get_if<double>(), 18446744073709551616.0);
  EXPECT_EQ(parse("-9223372036854775808"), Value(std::numeric_limits<std::int64_t>::min()));
  EXPECT_EQ(parse("-9223372036854775809").kind(), Value::Kind::Float);
  EXPECT_EQ(parse("-1"), Value(std::int64_t{-1}));
  Value minus_zero = parse("-0");
  ASSERT_EQ(minus_zero.kind(), Value::Kind::Float);
  EXPECT_TRUE(std::signbit(*minus_zero.get_if<double>()));
  EXPECT_EQ(parse("2.0").kind(), Value::Kind::Float);
  EXPECT_EQ(parse("1e2").kind(), Value::Kind::Float);
  EXPECT_EQ(*parse("0.1").get_if<double>(), 0.1);
  EXPECT_EQ(*parse("1E-2").get_if<double>(), 0.01);
  EXPECT_EQ(*parse("1e-400").get_if<double>(), 0.0);
  EXPECT_EQ(*parse("0e99999999999").get_if<double>(), 0.0);
  EXPECT_EQ(*parse("5e-324").get_if<double>(), 5e-324);
  EXPECT_EQ(*parse("1.7976931348623157e308").get_if<double>(), 1.7976931348623157e308);
}

TEST(JsonReader, StringsAndEscapes) {
  EXPECT_EQ(parse("\"a\\\"\\\\\\/\\b\\f\\n\\r\\t\""), Value("a\"\\/\b\f\n\r\t"));
  EXPECT_EQ(parse("\"\\u00e9\\u20AC\""), Value("\xc3\xa9\xe2\x82\xac"));
  EXPECT_EQ(parse("\"\\ud83d\\ude00\""), Value("\xf0\x9f\x98\x80"));
  EXPECT_EQ(parse("\"\\u0000\""), Value(std::string(1, '\0')));
  EXPECT_EQ(parse("\"\xf0\x9f\x98\x80 \x7f\""), Value("\xf0\x9f\x98\x80 \x7f"));
}

TEST(JsonReader, ObjectsAreSortedAndKeepTheLastRepeatedMember) {
  Value v = parse(R"({"b":1,"a":2,"ab":3,"B":4,"a":5})");
  const Object& o = *v.get_if<Object>();
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].name, "B");
  EXPECT_EQ(o[1].name, "a");
  EXPECT_EQ(o[2].name, "ab");
  EXPECT_EQ(o[3].name, "b");
  EXPECT_EQ(*o.find("a"), Value(5));
  EXPECT_EQ(o.find("c"), nullptr);
  Object built;
  built.set("z", 1);
  built.set("y", "x");
  built.set("z", true);
  EXPECT_EQ(write_compact(Value(built)), R"({"y":"x","z":true})");
}

TEST(JsonWriter, PrettyAndCompactLayout) {
  Value v = parse(R"({"b":[1,-2,{"x":null,"e":{}},[]],"a":"s","c":2.5})");
  EXPECT_EQ(write_compact(v), R"({"a":"s","b":[1,-2,{"e":{},"x":null},[]],"c":2.5})");
  EXPECT_EQ(write_pretty(v),
            "{\n"
            "  \"a\": \"s\",\n"
            "  \"b\": [\n"
            "    1,\n"
            "    -2,\n"
            "    {\n"
            "      \"e\": {},\n"
            "      \"x\": null\n"
            "    },\n"
            "    []\n"
            "  ],\n"
            "  \"c\": 2.5\n"
            "}");
  EXPECT_EQ(write_pretty(parse("[]")), "[]");
  EXPECT_EQ(write_pretty(parse("1.0")), "1.0");
}

TEST(JsonWriter, MarkedValueExtent) {
  Value v = parse(R"({"a":[1,{"b":"xy"}]})");
  const Value& marked = (*v.find("a")->get_if<Array>())[1];
  Extent extent;
  std::string text = write_pretty(v, &marked, &extent);
  EXPECT_EQ(text.substr(extent.begin, extent.end - extent.begin), "{\n      \"b\": \"xy\"\n    }");
  EXPECT_EQ(position_of(text, extent.end), (Position{6, 5}));
}

TEST(JsonWriter, NumberFormatting) {
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {1500.0, "1500.0"},
      {0.25, "0.25"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {0.00001, "0.00001"},
      {0.00012, "0.00012"},
      {0.000001, "1e-6"},
      {0.0000012, "1.2e-6"},
      {1e16, "1e16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e15, "1000000000000000.0"},
      {12345678901234567000000.0, "1.2345678901234568e22"},
      {-1e300, "-1e300"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, expected] : cases) {
    std::string out;
    append_double(out, value);
    EXPECT_EQ(out, expected);
    if (std::isfinite(value)) {
      EXPECT_EQ(*parse(out).get_if<double>(), value) << out;
    }
  }
  const std::pair<double, const char*> plain[] = {
      {2.0, "2.0"}, {-0.0, "-0.0"},       {1e-7, "0.0000001"}, {1e21, "1000000000000000000000.0"},
      {0.5, "0.5"}, {1.25e-3, "0.00125"},
  };
  for (const auto& [value, expected] : plain) {
    std::string out;
    append_plain_double(out, value);
    EXPECT_EQ(out, expected);
  }
}

TEST(JsonWriter, StringEscaping) {
  std::string out;
  append_string(out, "tab\t quote\" back\\ \xc3\xa9 / \x7f \x01\x1f\b\f\n\r");
  EXPECT_EQ(out, "\"tab\\t quote\\\" back\\\\ \xc3\xa9 / \x7f \\u0001\\u001f\\b\\f\\n\\r\"");
}

TEST(JsonWriter, DebugQuoting) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {std::string("\n\r\t\0", 4), "\"\\n\\r\\t\\0\""},
      {"\x01\x7f", "\"\\u{1}\\u{7f}\""},
      {"\xc3\xa9", "\"\xc3\xa9\""},
      {"\xc2\xa0", "\"\\u{a0}\""},
      {"e\xcc\x81", "\"e\\u{301}\""},
      {"\xe2\x80\x8b", "\"\\u{200b}\""},
      {"\xe6\x97\xa5", "\"\xe6\x97\xa5\""},
  };
  for (const auto& [text, expected] : cases) {
    std::string out;
    append_debug_quoted(out, text);
    EXPECT_EQ(out, expected);
  }
}

TEST(JsonReader, HostileInputFailsQuickly) {
  // Long runs of openers stop at the limit without recursing further.
  EXPECT_THROW(parse(std::string(1000000, '[')), ParseError);
  EXPECT_THROW(parse(std::string(1000000, '{')), ParseError);
  // A long number and a long string are read in one pass.
  EXPECT_EQ(parse("0." + std::string(100000, '9')).kind(), Value::Kind::Float);
  EXPECT_EQ(parse(std::string(300, '9')).kind(), Value::Kind::Float);
  EXPECT_THROW(parse("\"" + std::string(1000000, 'a')), ParseError);
  EXPECT_THROW(parse("[" + std::string(1000000, ' ')), ParseError);
}

}  // namespace
}  // namespace velmora::json
