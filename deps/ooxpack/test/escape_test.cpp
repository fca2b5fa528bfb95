/*
 * Checks escape() against a table of inputs that are replaced, dropped or kept, and then against
 * plain text that must come back unchanged.
 */
#include "ooxpack/escape.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ooxpack::escape::escape;

struct Row {
  const char* label;
  // A std::string rather than a C string, so that the NUL row can hold its three bytes.
  std::string input;
  std::string expected;
};

TEST(Escape, ReplacesMarkupCharactersAndDropsWhatXmlForbids) {
  // Some literals are split before "b" because b is a hexadecimal digit and would otherwise join
  // the \x escape. The row ending in EF BF checks that a sequence cut short is kept, not taken for
  // U+FFFE or U+FFFF.
  const std::vector<Row> rows = {
      {"ampersand", "a&b", "a&amp;b"},
      {"entity escaped again", "&lt;", "&amp;lt;"},
      {"all five", "<>\"'&", "&lt;&gt;&quot;&apos;&amp;"},
      {"line feed", "a\nb", "a&#xA;b"},
      {"carriage return removed", "a\rb", "ab"},
      {"CR LF pair", "a\r\nb", "a&#xA;b"},
      {"tab kept", "a\tb", "a\tb"},
      {"empty", "", ""},
      {"C0 controls dropped",
       std::string("a\x01\x08\x0B\x0C\x1F"
                   "b"),
       "ab"},
      {"NUL dropped", std::string("a\0b", 3), "ab"},
      {"U+FFFE dropped",
       "a\xEF\xBF\xBE"
       "b",
       "ab"},
      {"U+FFFF dropped",
       "a\xEF\xBF\xBF"
       "b",
       "ab"},
      {"U+FFFD kept",
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"U+FEFF kept",
       "\xEF\xBB\xBF"
       "x",
       "\xEF\xBB\xBF"
       "x"},
      {"non-ASCII kept",
       "Gr\xC3\xBC\xC3\x9F"
       " \xE2\x80\xA2",
       "Gr\xC3\xBC\xC3\x9F"
       " \xE2\x80\xA2"},
      {"truncated EF BF at end", "a\xEF\xBF", "a\xEF\xBF"},
      {"DEL kept",
       "a\x7F"
       "b",
       "a\x7F"
       "b"},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the label tells which row failed.
  for (const Row& row : rows) {
    EXPECT_EQ(escape(row.input), row.expected) << row.label;
  }
}

TEST(Escape, PlainTextStaysByteIdentical) {
  const std::string plain = "Hello, world: 100% plain \xE6\x97\xA5\xE6\x9C\xAC text\t(tabbed)";
  EXPECT_EQ(escape(plain), plain);
}

}  // namespace
