#include "ooxpack/escape.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ooxpack::escape::escape;

struct Row {
  const char* label;
  std::string input;
  std::string expected;
};

TEST(Escape, ReplacesMarkupCharactersAndDropsWhatXmlForbids) {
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
  for (const Row& row : rows) {
    EXPECT_EQ(escape(row.input), row.expected) << row.label;
  }
}

// The rules that keep white space exactly through a later parse, as element
// content and as an attribute value, and the Office Math writer's text rule,
// appended after what is already there.
TEST(Escape, ExactRulesKeepWhiteSpaceThroughAParse) {
  namespace xml_text = velmora::xml_text;
  struct ExactRow {
    const char* label;
    std::string input;
    std::string text;
    std::string attribute;
    std::string math_text;
  };
  const std::vector<ExactRow> rows = {
      {"plain run", "plain words \xCE\xB1", "plain words \xCE\xB1", "plain words \xCE\xB1",
       "plain words \xCE\xB1"},
      {"white space", "a\tb\nc\rd", "a\tb\nc&#xD;d", "a&#x9;b&#xA;c&#xD;d", "a\tb\nc&#xD;d"},
      {"markup between runs", "x<y & 'z'>\"", "x&lt;y &amp; &apos;z&apos;&gt;&quot;",
       "x&lt;y &amp; &apos;z&apos;&gt;&quot;", "x&lt;y &amp; 'z'&gt;\""},
      {"controls and non-characters dropped",
       std::string("a\x01\0b\xEF\xBF\xBF"
                   "c\xEF\xBB\xBF",
                   11),
       "abc\xEF\xBB\xBF", "abc\xEF\xBB\xBF", "abc\xEF\xBB\xBF"},
      {"ends on a special byte", "ab&", "ab&amp;", "ab&amp;", "ab&amp;"},
      {"empty", "", "", "", ""},
  };
  for (const ExactRow& row : rows) {
    std::string text = "<";
    xml_text::append_escaped(text, row.input, xml_text::WhiteSpace::ExactText);
    EXPECT_EQ(text, "<" + row.text) << row.label;
    std::string attribute = "=";
    xml_text::append_escaped(attribute, row.input, xml_text::WhiteSpace::ExactAttribute);
    EXPECT_EQ(attribute, "=" + row.attribute) << row.label;
    std::string math_text = ">";
    xml_text::append_escaped(math_text, row.input, xml_text::WhiteSpace::MathText);
    EXPECT_EQ(math_text, ">" + row.math_text) << row.label;
  }
}

TEST(Escape, PlainTextStaysByteIdentical) {
  const std::string plain = "Hello, world: 100% plain \xE6\x97\xA5\xE6\x9C\xAC text\t(tabbed)";
  EXPECT_EQ(escape(plain), plain);
}

}  // namespace
