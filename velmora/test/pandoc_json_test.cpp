#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "document_text.hpp"
#include "velmora/error.hpp"
#include "velmora/json.hpp"
#include "velmora/pandoc.hpp"
#include "velmora/visitor.hpp"

namespace velmora {
namespace {

using test_support::read_file;
using test_support::with_blocks;

// A document text with one metadata value under the key "k".
std::string with_meta(const std::string& value) {
  return R"({"pandoc-api-version":[1,20],"meta":{"k":)" + value + R"(},"blocks":[]})";
}

// The failure message of from_json, or "" when it succeeds.
std::string failure_of(const std::string& text) {
  try {
    Pandoc::from_json(text);
  } catch (const Failure& f) {
    return f.what();
  }
  return "";
}

// The first line of a decoding failure: prefix and rendered error.
std::string decoding_error_of(const std::string& text) {
  std::string message = failure_of(text);
  return message.substr(0, message.find('\n'));
}

std::string decoding(const std::string& message, int line, int column) {
  std::string escaped;
  for (char c : message) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "json is not in the pandoc format: Error(\"" + escaped +
         "\", line: " + std::to_string(line) + ", column: " + std::to_string(column) + ")";
}

struct DecodeCase {
  const char* name;
  std::string text;
  std::string message;
  int line;  // 0: the place is not checked
  int column;
};

TEST(PandocFromJson, DecodingFailuresHaveExactTextsAndPlaces) {
  const DecodeCase cases[] = {
      {"unit variant with sequence", with_blocks(R"({"t":"HorizontalRule","c":[]})"),
       "invalid type: sequence, expected unit variant Block::HorizontalRule", 0, 0},
      {"unit inline with integer", with_blocks(R"({"t":"Para","c":[{"t":"Space","c":0}]})"),
       "invalid type: integer `0`, expected unit variant Inline::Space", 0, 0},
      {"missing c", with_blocks(R"({"t":"Para"})"), "missing field `c`", 5, 5},
      {"missing c nested", with_blocks(R"({"t":"Para","c":[{"t":"Str"}]})"), "missing field `c`",
       10, 5},
      {"missing t", with_blocks(R"({"c":[]})"), "missing field `t`", 5, 5},
      {"empty block", with_blocks("{}"), "missing field `t`", 3, 6},
      {"one-element array", with_blocks(R"(["HorizontalRule"])"),
       "invalid length 1, expected adjacently tagged enum Block", 5, 5},
      {"empty array", with_blocks("[]"), "invalid length 0, expected adjacently tagged enum Block",
       3, 6},
      {"index read directly", with_blocks("[1,[]]"),
       "invalid type: integer `1`, expected variant identifier", 4, 7},
      {"unknown inline", with_blocks(R"({"t":"Para","c":[{"t":"Underline","c":[]}]})"),
       "unknown variant `Underline`, expected one of `Str`, `Emph`, `Strong`, `Strikeout`, "
       "`Superscript`, `Subscript`, `SmallCaps`, `Quoted`, `Cite`, `Code`, `Space`, "
       "`SoftBreak`, `LineBreak`, `Math`, `RawInline`, `Link`, `Image`, `Note`, `Span`",
       11, 5},
      {"unknown block read directly", with_blocks(R"({"t":"Underline","c":[]})"),
       "unknown variant `Underline`, expected one of `Plain`, `Para`, `LineBlock`, "
       "`CodeBlock`, `RawBlock`, `BlockQuote`, `OrderedList`, `BulletList`, "
       "`DefinitionList`, `Header`, `HorizontalRule`, `Table`, `Div`, `Null`",
       5, 22},
      {"code block too short", with_blocks(R"({"t":"CodeBlock","c":[["",[],[]]]})"),
       "invalid length 1, expected tuple variant Block::CodeBlock with 2 elements", 0, 0},
      {"code block too long", with_blocks(R"({"t":"CodeBlock","c":[["",[],[]],"x","y"]})"),
       "invalid length 3, expected 2 elements in sequence", 0, 0},
      {"code block not an array", with_blocks(R"({"t":"CodeBlock","c":"x"})"),
       "invalid type: string \"x\", expected tuple variant Block::CodeBlock", 0, 0},
      {"six-element table", with_blocks(R"({"t":"Table","c":[["",[],[]],[],[],[],[],[]]})"),
       "invalid type: string \"\", expected adjacently tagged enum Inline", 0, 0},
      {"header level float", with_blocks(R"({"t":"Header","c":[2.0,["",[],[]],[]]})"),
       "invalid type: floating point `2.0`, expected i64", 0, 0},
      {"header level minus zero", with_blocks(R"({"t":"Header","c":[-0,["",[],[]],[]]})"),
       "invalid type: floating point `-0.0`, expected i64", 0, 0},
      {"header level too large",
       with_blocks(R"({"t":"Header","c":[9223372036854775808,["",[],[]],[]]})"),
       "invalid value: integer `9223372036854775808`, expected i64", 0, 0},
      {"header level exponent", with_blocks(R"({"t":"Header","c":[1e2,["",[],[]],[]]})"),
       "invalid type: floating point `100.0`, expected i64", 0, 0},
      {"version float", R"({"pandoc-api-version":[1,20.0],"meta":{},"blocks":[]})",
       "invalid type: floating point `20.0`, expected u32", 6, 8},
      {"version negative", R"({"pandoc-api-version":[-1,20],"meta":{},"blocks":[]})",
       "invalid value: integer `-1`, expected u32", 5, 6},
      {"version too large", R"({"pandoc-api-version":[4294967296],"meta":{},"blocks":[]})",
       "invalid value: integer `4294967296`, expected u32", 0, 0},
      {"version string", R"({"pandoc-api-version":"1.20","meta":{},"blocks":[]})",
       "invalid type: string \"1.20\", expected a sequence", 4, 30},
      {"blocks an object", R"({"pandoc-api-version":[1,20],"meta":{},"blocks":{}})",
       "invalid type: map, expected a sequence", 2, 12},
      {"meta an array", R"({"pandoc-api-version":[1,20],"meta":[],"blocks":[]})",
       "invalid type: sequence, expected a map", 3, 10},
      {"no meta", R"({"pandoc-api-version":[1,20],"blocks":[]})", "missing field `meta`", 0, 0},
      {"no blocks", R"({"pandoc-api-version":[1,20]})", "missing field `meta`", 0, 0},
      {"no blocks with meta", R"({"pandoc-api-version":[1,20],"meta":{}})",
       "missing field `blocks`", 7, 1},
      {"citation without hash",
       with_blocks(R"({"t":"Para","c":[{"t":"Cite","c":[[{"citationId":"k","citationPrefix":[],)"
                   R"("citationSuffix":[],"citationMode":{"t":"NormalCitation"},)"
                   R"("citationNoteNum":0}],[]]}]})"),
       "missing field `citationHash`", 0, 0},
      {"citation without note number and hash",
       with_blocks(R"({"t":"Para","c":[{"t":"Cite","c":[[{"citationId":"k","citationPrefix":[],)"
                   R"("citationSuffix":[],"citationMode":{"t":"NormalCitation"}}],[]]}]})"),
       "missing field `citationNoteNum`", 0, 0},
      {"citation array too short",
       with_blocks(R"({"t":"Para","c":[{"t":"Cite","c":[[["k",[],[]]],[]]}]})"),
       "invalid length 3, expected struct Citation with 6 elements", 0, 0},
      {"citation array too long",
       with_blocks(
           R"({"t":"Para","c":[{"t":"Cite","c":[[["k",[],[],["NormalCitation"],0,0,1]],[]]}]})"),
       "invalid length 7, expected 6 elements in sequence", 0, 0},
      {"citation a string", with_blocks(R"({"t":"Para","c":[{"t":"Cite","c":[["k"],[]]}]})"),
       "invalid type: string \"k\", expected struct Citation", 0, 0},
      {"unknown alignment",
       with_blocks(R"({"t":"Table","c":[[],[{"t":"AlignJustify"}],[],[],[]]})"),
       "unknown variant `AlignJustify`, expected one of `AlignLeft`, `AlignRight`, "
       "`AlignCenter`, `AlignDefault`",
       0, 0},
      {"unknown quote type",
       with_blocks(R"({"t":"Para","c":[{"t":"Quoted","c":[{"t":"Quote"},[]]}]})"),
       "unknown variant `Quote`, expected `SingleQuote` or `DoubleQuote`", 0, 0},
      {"alignment a string", with_blocks(R"({"t":"Table","c":[[],["AlignLeft"],[],[],[]]})"),
       "invalid type: string \"AlignLeft\", expected internally tagged enum Alignment", 0, 0},
      {"enumeration without t",
       with_blocks(R"({"t":"Table","c":[[],[{"c":"AlignLeft"}],[],[],[]]})"), "missing field `t`",
       0, 0},
      {"enumeration index too large", with_blocks(R"({"t":"Table","c":[[],[{"t":4}],[],[],[]]})"),
       "invalid value: integer `4`, expected variant index 0 <= i < 4", 0, 0},
      {"delimiter with extra element",
       with_blocks(R"({"t":"OrderedList","c":[[1,{"t":"Decimal"},["Period",1]],[]]})"),
       "invalid length 1, expected 0 elements in sequence", 0, 0},
      {"delimiter empty array",
       with_blocks(R"({"t":"OrderedList","c":[[1,{"t":"Decimal"},[]],[]]})"), "missing field `t`",
       0, 0},
      {"tag object with integer",
       with_blocks(R"({"t":"Div","c":[["",[],[]],[{"t":{"Para":1},"c":[]}]]})"),
       "invalid type: integer `1`, expected unit", 0, 0},
      {"tag integer buffered", with_blocks(R"({"t":"Div","c":[["",[],[]],[{"t":5,"c":[]}]]})"),
       "invalid type: integer `5`, expected string or map", 0, 0},
      {"tag object with two members buffered",
       with_blocks(R"({"t":"Div","c":[["",[],[]],[{"t":{"Para":null,"Plain":null},"c":[]}]]})"),
       "invalid value: map, expected map with a single key", 0, 0},
      {"tag empty object buffered",
       with_blocks(R"({"t":"Div","c":[["",[],[]],[{"t":{},"c":[]}]]})"),
       "invalid value: map, expected map with a single key", 0, 0},
      {"index too large buffered", with_blocks(R"({"t":"BlockQuote","c":[[14,[]]]})"),
       "invalid value: integer `14`, expected variant index 0 <= i < 14", 0, 0},
      {"negative index buffered", with_blocks(R"({"t":"BlockQuote","c":[[-1,[]]]})"),
       "invalid type: integer `-1`, expected variant identifier", 0, 0},
      {"three-element array buffered", with_blocks(R"({"t":"BlockQuote","c":[["Para",[],1]]})"),
       "invalid length 3, expected 2 elements in sequence", 0, 0},
      {"meta bool as string", with_meta(R"({"t":"MetaBool","c":"true"})"),
       "invalid type: string \"true\", expected a boolean", 0, 0},
      {"meta map as list", with_meta(R"({"t":"MetaMap","c":[]})"),
       "invalid type: sequence, expected a map", 0, 0},
      {"meta index", with_meta(R"({"t":"MetaList","c":[[6,1]]})"),
       "invalid value: integer `6`, expected variant index 0 <= i < 6", 0, 0},
      {"width a string", with_blocks(R"({"t":"Table","c":[[],[],["1"],[],[]]})"),
       "invalid type: string \"1\", expected f64", 0, 0},
      {"width null", with_blocks(R"({"t":"Table","c":[[],[],[null],[],[]]})"),
       "invalid type: null, expected f64", 0, 0},
      {"string escaped in the text",
       with_blocks(R"({"t":"Para","c":[{"t":"Str","c":["a\"b\nc"]}]})"),
       "invalid type: sequence, expected a string", 0, 0},
      {"string described with escapes", with_blocks(R"({"t":"Para","c":"a\"b\nc\u0001"})"),
       "invalid type: string \"a\\\"b\\nc\\u{1}\", expected a sequence", 0, 0},
      // Places of failures read directly.
      {"tag integer read directly", with_blocks(R"({"t":5,"c":[]})"), "expected value", 5, 12},
      {"tag array read directly", with_blocks(R"({"t":[],"c":[]})"), "expected value", 5, 12},
      {"tag empty object read directly", with_blocks(R"({"t":{},"c":[]})"), "expected value", 5,
       13},
      {"tag object with two members read directly",
       with_blocks(R"({"t":{"Para":null,"x":null},"c":[]})"), "expected value", 6, 20},
      {"tag object unknown name read directly", with_blocks(R"({"t":{"Foo":null},"c":[]})"),
       "unknown variant `Foo`, expected one of `Plain`, `Para`, `LineBlock`, `CodeBlock`, "
       "`RawBlock`, `BlockQuote`, `OrderedList`, `BulletList`, `DefinitionList`, `Header`, "
       "`HorizontalRule`, `Table`, `Div`, `Null`",
       6, 13},
      {"tag object with empty object read directly", with_blocks(R"({"t":{"Para":{}},"c":[]})"),
       "invalid type: map, expected unit", 6, 16},
      {"members after t", with_blocks(R"({"t":"Para","c":[{"t":"Str"}],"x":1})"),
       "missing field `c`", 9, 17},
      {"trailing element read directly", with_blocks(R"(["Para",[],1])"), "trailing characters", 6,
       7},
      {"tuple too long read directly", with_blocks(R"(["CodeBlock",[["",[],[]],"x","y"]])"),
       "trailing characters", 12, 9},
      {"tuple too short read directly", with_blocks(R"(["CodeBlock",[["",[],[]]]])"),
       "invalid length 1, expected tuple variant Block::CodeBlock with 2 elements", 11, 7},
      {"content read directly", with_blocks(R"(["Para","x"])"),
       "invalid type: string \"x\", expected a sequence", 5, 9},
      {"enumeration rest inside a direct tuple",
       with_blocks(R"(["OrderedList",[[1,["Decimal",1],["Period"]],[]]])"),
       "invalid length 1, expected 0 elements in sequence", 12, 10},
      {"enumeration rest last in a direct tuple",
       with_blocks(R"(["OrderedList",[[1,["Decimal"],["Period",1]],[]]])"),
       "invalid length 1, expected 0 elements in sequence", 15, 9},
      {"enumeration rest inside a direct object",
       with_blocks(R"(["Para",[["Cite",[[{"citationHash":0,"citationId":"k",)"
                   R"("citationMode":["NormalCitation",1],"citationNoteNum":0,)"
                   R"("citationPrefix":[],"citationSuffix":[]}],[]]]]])"),
       "invalid length 1, expected 0 elements in sequence", 16, 17},
      {"inline read directly inside array form", with_blocks(R"(["Para",[{"t":"Str"}]])"),
       "missing field `c`", 8, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = decoding_error_of(c.text);
    std::string prefix = "json is not in the pandoc format: Error(\"";
    ASSERT_EQ(got.rfind(prefix, 0), 0u) << got;
    if (c.line == 0) {
      std::string escaped = decoding(c.message, 0, 0);
      escaped = escaped.substr(0, escaped.find("\", line: "));
      EXPECT_EQ(got.substr(0, got.find("\", line: ")), escaped);
    } else {
      EXPECT_EQ(got, decoding(c.message, c.line, c.column));
    }
  }
}

TEST(PandocFromJson, DecodingFailureEmbedsThePrettyText) {
  std::string message = failure_of(with_blocks(R"({"t":"Para"})"));
  EXPECT_EQ(message,
            "json is not in the pandoc format: Error(\"missing field `c`\", line: 5, column: 5)\n"
            "{\n"
            "  \"blocks\": [\n"
            "    {\n"
            "      \"t\": \"Para\"\n"
            "    }\n"
            "  ],\n"
            "  \"meta\": {},\n"
            "  \"pandoc-api-version\": [\n"
            "    1,\n"
            "    20\n"
            "  ]\n"
            "}");
}

TEST(PandocFromJson, StepFailures) {
  const std::pair<std::string, std::string> cases[] = {
      {"[]", "broken pandoc json"},
      {"\"x\"", "broken pandoc json"},
      {"{}",
       "Please update your pandoc to at least version 1.18 or use an older version of `velmora`"},
      {R"({"meta":{},"blocks":[]})",
       "Please update your pandoc to at least version 1.18 or use an older version of `velmora`"},
      {"", std::string(UNCHECKED_FAILURE_PREFIX) +
               "Error(\"EOF while parsing a value\", line: 1, column: 0)"},
      {"{\"a\":1,}",
       std::string(UNCHECKED_FAILURE_PREFIX) + "Error(\"trailing comma\", line: 1, column: 8)"},
      {std::string(128, '['), std::string(UNCHECKED_FAILURE_PREFIX) +
                                  "Error(\"recursion limit exceeded\", line: 1, column: 128)"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(failure_of(text), expected) << text;
  }
  const std::string version_failure =
      "please file a bug report against `velmora` to update for the newest pandoc version";
  for (const char* version : {"[1,16]", "[1,21]", "[2,0]", "[1]", "[]"}) {
    EXPECT_EQ(
        failure_of(std::string(R"({"meta":{},"blocks":[],"pandoc-api-version":)") + version + "}"),
        version_failure)
        << version;
  }
  for (const char* version : {"[1,17]", "[1,20,3]", "[1,18,0,0]"}) {
    EXPECT_EQ(
        failure_of(std::string(R"({"meta":{},"blocks":[],"pandoc-api-version":)") + version + "}"),
        "")
        << version;
  }
  std::string string_version = failure_of(R"({"meta":{},"blocks":[],"pandoc-api-version":"1.20"})");
  EXPECT_EQ(string_version.rfind("json is not in the pandoc format: ", 0), 0u);
}

Pandoc read(const std::string& text) {
  return Pandoc::from_json(text);
}

TEST(PandocFromJson, TolerantShapes) {
  Block empty_para = Para{};
  const std::pair<const char*, std::string> same_as_empty_para[] = {
      {"t first", R"({"t":"Para","c":[]})"},
      {"c first", R"({"c":[],"t":"Para"})"},
      {"extra member", R"({"t":"Para","c":[],"id":"x"})"},
      {"c repeated", R"({"t":"Para","c":[{"t":"Space"}],"c":[]})"},
      {"tag object", R"({"t":{"Para":null},"c":[]})"},
      {"array form", R"(["Para",[]])"},
  };
  for (const auto& [name, block] : same_as_empty_para) {
    SCOPED_TRACE(name);
    Pandoc doc = read(with_blocks(block));
    ASSERT_EQ(doc.blocks.size(), 1u);
    EXPECT_EQ(doc.blocks[0], empty_para);
  }
  EXPECT_EQ(read(with_blocks(R"({"t":"HorizontalRule"})")).blocks[0], Block{HorizontalRule{}});
  EXPECT_EQ(read(with_blocks(R"({"t":"HorizontalRule","c":null})")).blocks[0],
            Block{HorizontalRule{}});
  EXPECT_EQ(read(with_blocks(R"(["Null",null])")).blocks[0], Block{Null{}});
  // Inside a content: positions and tag objects with an empty object.
  Block quote_of_para = BlockQuote{{Para{}}};
  EXPECT_EQ(read(with_blocks(R"({"t":"BlockQuote","c":[[1,[]]]})")).blocks[0], quote_of_para);
  EXPECT_EQ(read(with_blocks(R"({"t":"BlockQuote","c":[{"t":{"Para":{}},"c":[]}]})")).blocks[0],
            quote_of_para);
  // Enumerations ignore other members and accept a one-element array.
  Pandoc table = read(with_blocks(
      R"({"t":"Table","c":[[],[{"t":"AlignLeft","c":[1,2]},["AlignRight"],{"t":2}],[0,1.5,-2],[],[[],[[]],[[],[]]]]})"));
  const auto& t = std::get<Table>(table.blocks[0]);
  EXPECT_EQ(t.alignments, (std::vector<Alignment>{Alignment::AlignLeft, Alignment::AlignRight,
                                                  Alignment::AlignCenter}));
  EXPECT_EQ(t.widths, (std::vector<double>{0.0, 1.5, -2.0}));
  ASSERT_EQ(t.rows->size(), 3u);
  EXPECT_EQ((*t.rows)[1].size(), 1u);
  EXPECT_EQ((*t.rows)[2].size(), 2u);
  Pandoc list = read(with_blocks(R"({"t":"OrderedList","c":[[-3,["Decimal"],["Period"]],[]]})"));
  EXPECT_EQ(std::get<OrderedList>(list.blocks[0]).attributes,
            (ListAttributes{-3, ListNumberStyle::Decimal, ListNumberDelim::Period}));
  // A citation as an array of its six fields.
  Pandoc cite = read(with_blocks(
      R"({"t":"Para","c":[{"t":"Cite","c":[[["k",[],[{"t":"Space"}],{"t":"AuthorInText"},1,-2]],[]]}]})"));
  const auto& c = std::get<Cite>(std::get<Para>(cite.blocks[0]).content[0]).citations->at(0);
  EXPECT_EQ(c, (Citation{"k", {}, {Space{}}, CitationMode::AuthorInText, 1, -2}));
  // Member order of the document does not matter.
  EXPECT_EQ(read(R"({"blocks":[],"pandoc-api-version":[1,20],"meta":{},"x":[1,{"y":2}]})"),
            (Pandoc{{}, {}, {1, 20}}));
}

// A document holding every variant of every type and every enumeration value.
Pandoc every_variant() {
  Attr attr{"id", {"a", "b"}, {{"k", "v"}, {"k", "w"}}};
  Inlines all_inlines = {
      Str{"t\xc3\xa9xt \"q\" \\ \t/\x01"},
      Emph{{Str{"e"}}},
      Strong{{Str{"s"}}},
      Strikeout{{Str{"x"}}},
      Superscript{{Str{"2"}}},
      Subscript{{Str{"i"}}},
      SmallCaps{{Str{"sc"}}},
      Quoted{QuoteType::SingleQuote, {Str{"q"}}},
      Quoted{QuoteType::DoubleQuote, {}},
      Cite{{Citation{"key",
                     {Str{"see"}},
                     {Str{"p. 1"}},
                     CitationMode::AuthorInText,
                     1,
                     std::numeric_limits<std::int64_t>::max()},
            Citation{"k2", {}, {}, CitationMode::SuppressAuthor, -1, 0},
            Citation{"k3",
                     {},
                     {},
                     CitationMode::NormalCitation,
                     0,
                     std::numeric_limits<std::int64_t>::min()}},
           {Str{"[@key]"}}},
      Code{attr, "x = 1"},
      Space{},
      SoftBreak{},
      LineBreak{},
      Math{MathType::DisplayMath, "\\int_0^1"},
      Math{MathType::InlineMath, "e^{i\\pi}"},
      RawInline{"html", "<b>"},
      Link{attr, {Str{"link"}}, Target{"https://example.org", "title"}},
      Image{{}, {Str{"alt"}}, Target{"img.png", ""}},
      Note{{Para{{Str{"note"}}}}},
      Span{attr, {Str{"span"}}},
  };
  Blocks all_blocks = {
      Plain{all_inlines},
      Para{{Str{"para"}}},
      LineBlock{{{Str{"line 1"}}, {}}},
      CodeBlock{Attr{"", {"cpp"}, {}}, "int main() {}\n"},
      RawBlock{"tex", "\\newpage"},
      BlockQuote{{Para{{Str{"quote"}}}}},
      Header{-1, attr, {Str{"h"}}},
      Header{0, {}, {}},
      HorizontalRule{},
      Table{{Str{"caption"}},
            {Alignment::AlignLeft, Alignment::AlignRight, Alignment::AlignCenter,
             Alignment::AlignDefault},
            {0.0, 0.25, 1e16, 0.000001, 1500.0, -0.0},
            {{Plain{{Str{"h1"}}}}, {}},
            {{{Plain{{Str{"a"}}}}, {}, {}}, {}}},
      Div{attr, {Null{}}},
      Null{},
  };
  const ListNumberStyle styles[] = {ListNumberStyle::DefaultStyle, ListNumberStyle::Example,
                                    ListNumberStyle::Decimal,      ListNumberStyle::LowerRoman,
                                    ListNumberStyle::UpperRoman,   ListNumberStyle::LowerAlpha,
                                    ListNumberStyle::UpperAlpha};
  const ListNumberDelim delims[] = {ListNumberDelim::DefaultDelim, ListNumberDelim::Period,
                                    ListNumberDelim::OneParen, ListNumberDelim::TwoParens};
  for (int i = 0; i < 7; ++i) {
    all_blocks.push_back(
        OrderedList{{i - 1, styles[i], delims[i % 4]}, {{Plain{{Str{"item"}}}}, {}}});
  }
  all_blocks.push_back(BulletList{{{Plain{{Str{"\xe2\x98\x90"}, Space{}, Str{"task"}}}}, {}}});
  all_blocks.push_back(
      DefinitionList{{Definition{{Str{"term"}}, {{Para{{Str{"def"}}}}, {}}}, Definition{{}, {}}}});
  Meta meta;
  MetaMapEntries entries;
  entries["b"] = MetaValue{MetaBool{false}};
  entries["a"] = MetaValue{MetaList{{MetaString{"x"}, MetaBool{true}}}};
  meta["map"] = MetaMap{entries};
  meta["list"] = MetaList{{}};
  meta["bool"] = MetaBool{true};
  meta["string"] = MetaString{"s"};
  meta["inlines"] = MetaInlines{{Str{"i"}, Space{}}};
  meta["blocks"] = MetaBlocks{{Para{{Str{"b"}}}}};
  meta["B"] = MetaString{"capital"};
  return Pandoc{meta, all_blocks, {1, 20}};
}

TEST(PandocToJson, EmptyDocument) {
  Pandoc doc{{}, {}, {1, 20}};
  EXPECT_EQ(doc.to_json(), R"({"meta":{},"blocks":[],"pandoc-api-version":[1,20]})");
  EXPECT_EQ(Pandoc::from_json(doc.to_json()), doc);
}

// Regenerate after reviewing a change:
//   VELMORA_UPDATE_GOLDEN=1 build/velmora/velmora_tests --gtest_filter=PandocToJson.Every*
TEST(PandocToJson, EveryVariantMatchesGoldenAndRoundTrips) {
  Pandoc doc = every_variant();
  std::string text = doc.to_json();
  std::string golden_path = std::string(VELMORA_TEST_DATA) + "/every_variant.json";
  if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
    std::ofstream(golden_path, std::ios::binary) << text;
  }
  EXPECT_EQ(text, read_file(golden_path));
  Pandoc back = Pandoc::from_json(text);
  EXPECT_EQ(back, doc);
  EXPECT_EQ(back.to_json(), text);
  // The pretty normalised form reads back the same.
  EXPECT_EQ(Pandoc::from_json(json::write_pretty(json::parse(text))), doc);
}

// A block written in pieces: every piece size, from one byte (a spill
// between any two elements) to more than the whole text (none), gives the
// text append_json gives at once, and each spill comes once a piece's worth
// is there, after what the buffer held before the block.
TEST(PandocToJson, ABlockWrittenInPiecesIsTheTextWrittenWhole) {
  for (const Block& block : every_variant().blocks) {
    std::string whole = "[";
    append_json(whole, block);
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1} << 20}) {
      SCOPED_TRACE(whole + " in pieces of " + std::to_string(piece));
      std::string written;
      std::size_t spills = 0;
      bool full = true;
      const JsonSpill spill = [&](std::string& text) {
        full = full && text.size() >= piece;
        written += text;
        text.clear();
        ++spills;
      };
      std::string out = "[";
      append_json(out, block, piece, spill);
      EXPECT_EQ(written + out, whole);
      EXPECT_TRUE(full);
      // A block holding a list of inlines or blocks spills after its first
      // element when the piece is one byte; a piece larger than the text
      // never spills.
      if (piece == 1 && whole.find("[{", 1) != std::string::npos) {
        EXPECT_GT(spills, 0u);
      }
      if (piece > whole.size()) {
        EXPECT_EQ(spills, 0u);
      }
    }
  }
}

// Words kept joined are written as the words and spaces they join: a block
// of joined texts gives, in whole and in pieces, the text of the same block
// with each text split by hand, wherever the texts stand. Only " " parts
// words; a picture's description is written as it stands.
TEST(PandocToJson, JoinedWordsAreWrittenAsTheWordsAndSpacesTheyJoin) {
  const Inline space = Space{};
  const std::vector<std::pair<std::string, Inlines>> texts = {
      {"a b", {Str{"a"}, space, Str{"b"}}},
      {" a", {space, Str{"a"}}},
      {"a ", {Str{"a"}, space}},
      {" a  b ", {space, Str{"a"}, space, space, Str{"b"}, space}},
      {" ", {space}},
      {"word", {Str{"word"}}},
      {"", {Str{""}}},
      {"x\u00A0y \"q\"", {Str{"x\u00A0y"}, space, Str{"\"q\""}}},
      {"tab\tand\nline", {Str{"tab\tand\nline"}}},
  };
  const std::vector<std::pair<std::string, Block (*)(Inlines)>> places = {
      {"paragraph", [](Inlines words) -> Block { return Para{std::move(words)}; }},
      {"heading",
       [](Inlines words) -> Block {
         return Header{2, {}, std::move(words)};
       }},
      {"emphasis beside code",
       [](Inlines words) -> Block {
         return Para{{Emph{std::move(words)}, Code{{}, "c d"}, Str{"e"}}};
       }},
      {"link",
       [](Inlines words) -> Block {
         return Para{{Link{{}, std::move(words), {}}}};
       }},
      {"note in a quote",
       [](Inlines words) -> Block {
         return BlockQuote{{Para{{Str{"n"}, Note{{Para{std::move(words)}}}}}}};
       }},
  };
  for (const auto& [joined, split] : texts) {
    for (const auto& [name, place] : places) {
      SCOPED_TRACE(name + ": \"" + joined + "\"");
      std::string expected;
      append_json(expected, place(split));
      for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 20}) {
        std::string written;
        const JsonSpill spill = [&](std::string& text) {
          written += text;
          text.clear();
        };
        std::string out;
        append_json(out, place({Str{joined}}), piece, spill, JsonWords::SplitAtSpaces);
        EXPECT_EQ(written + out, expected);
      }
    }
  }
  const Block picture =
      Para{{Str{"a b"}, Image{{}, {Str{"an  image "}}, {"p.png", "a title"}}, Str{"c"}}};
  std::string expected;
  append_json(expected, Para{{Str{"a"}, Space{}, Str{"b"},
                              Image{{}, {Str{"an  image "}}, {"p.png", "a title"}}, Str{"c"}}});
  std::string out;
  append_json(
      out, picture, 1 << 20, [](std::string&) {}, JsonWords::SplitAtSpaces);
  EXPECT_EQ(out, expected);
}

TEST(PandocToJson, ScalarForms) {
  Pandoc doc{{}, {}, {1, 20}};
  doc.blocks.push_back(Table{{},
                             {},
                             {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.25, 1e16, 0.000001,
                              std::numeric_limits<double>::infinity()},
                             {},
                             {}});
  doc.blocks.push_back(Header{-1, {}, {Str{"tab\t quote\" \xc3\xa9"}}});
  EXPECT_EQ(
      doc.to_json(),
      R"({"meta":{},"blocks":[{"t":"Table","c":[[],[],[null,0.0,0.25,1e16,1e-6,null],[],[]]},)"
      R"({"t":"Header","c":[-1,["",[],[]],[{"t":"Str","c":"tab\t quote\" )"
      "\xc3\xa9"
      R"("}]]}],"pandoc-api-version":[1,20]})");
  // A width that is not a number is written as null, which the decoder refuses.
  EXPECT_NE(failure_of(doc.to_json()).find("invalid type: null, expected f64"), std::string::npos);
  Pandoc keys{{}, {}, {1, 20}};
  keys.meta["b"] = MetaBool{true};
  keys.meta["a"] = MetaBool{true};
  keys.meta["B"] = MetaBool{true};
  std::string text = keys.to_json();
  EXPECT_LT(text.find("\"B\""), text.find("\"a\""));
  EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
}

TEST(PandocFromJson, LongFailureTextIsCut) {
  // A paragraph of many two-byte characters whose last inline lacks "c".
  std::string inlines;
  for (int i = 0; i < 20000; ++i) inlines += R"({"t":"Str","c":"\u00e9\u00e9\u00e9"},)";
  inlines += R"({"t":"Str"})";
  std::string message = failure_of(with_blocks(R"({"t":"Para","c":[)" + inlines + "]}"));
  std::size_t first_line_end = message.find('\n');
  EXPECT_EQ(message.substr(0, first_line_end)
                .rfind("json is not in the pandoc format: Error(\"missing field `c`\"", 0),
            0u);
  std::string embedded = message.substr(first_line_end + 1);
  std::size_t note = embedded.rfind("\n\xe2\x80\xa6 (normalised text cut at ");
  ASSERT_NE(note, std::string::npos);
  EXPECT_LE(note, 65536u);
  EXPECT_GT(note, 65530u);
  std::string kept = embedded.substr(0, note);
  // The kept part is whole UTF-8 and is the start of the pretty text.
  std::string pretty =
      json::write_pretty(json::parse(with_blocks(R"({"t":"Para","c":[)" + inlines + "]}")));
  EXPECT_EQ(pretty.rfind(kept, 0), 0u);
  EXPECT_NE(static_cast<unsigned char>(pretty[kept.size()]) & 0xC0, 0x80);
  EXPECT_EQ(embedded.substr(note), "\n\xe2\x80\xa6 (normalised text cut at " +
                                       std::to_string(kept.size()) + " bytes of " +
                                       std::to_string(pretty.size()) + ")");
  // A short text is embedded whole.
  EXPECT_EQ(failure_of(with_blocks(R"({"t":"Para"})")).find("cut at"), std::string::npos);
}

// Counts every block and inline offered by a walk.
class Counter : public visitor::MutVisitor {
 public:
  int blocks = 0;
  int inlines = 0;
  void visit_block(Block& b) override {
    ++blocks;
    walk_block(b);
  }
  void visit_inline(Inline& i) override {
    ++inlines;
    walk_inline(i);
  }
};

// Block quotes nested `depth` times around a note-bearing paragraph.
std::string nested_quotes(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += R"({"t":"BlockQuote","c":[)";
  text += R"({"t":"Para","c":[{"t":"Str","c":"deep"}]})";
  for (int i = 0; i < depth; ++i) text += "]}";
  return with_blocks(text);
}

TEST(PandocFromJson, DeepDocumentsAtTheLimit) {
  // Root object and blocks array are two levels, each quote two more, the
  // paragraph, its inline list and the Str three: 2 + 2 * 61 + 3 = 127.
  Pandoc doc = Pandoc::from_json(nested_quotes(61));
  Pandoc copy = doc;
  EXPECT_EQ(copy, doc);
  Counter counter;
  counter.visit_vec_block(copy.blocks);
  EXPECT_EQ(counter.blocks, 62);
  EXPECT_EQ(counter.inlines, 1);
  EXPECT_EQ(Pandoc::from_json(doc.to_json()), doc);
  EXPECT_EQ(failure_of(nested_quotes(62)),
            std::string(UNCHECKED_FAILURE_PREFIX) +
                "Error(\"recursion limit exceeded\", line: 1, column: " +
                std::to_string(with_blocks("").size() - 2 + 62 * 23 + 17) + ")");
}

TEST(PandocFromJson, HostileInput) {
  const std::string cases[] = {
      std::string(100000, '['),
      std::string(100000, '{'),
      with_blocks(std::string(5000, '[')),
      with_blocks(R"({"t":"Para","c":[)" + std::string(300, '[')),
      "{\"pandoc-api-version\":[1,20],\"meta\":{},\"blocks\":[\"\\uD83D\"]}",
      with_blocks(R"({"t":"Para","c":[{"t":"Str","c":")" + std::string("\xc0\xaf") + "\"}]}"),
      with_blocks(R"({"t":"Para","c":[{"t":"Str","c":"x"})"),
      with_blocks(R"({"t":"Para","c":[{"t":"Str","c":"x"}]}]}trailing)"),
  };
  for (const std::string& text : cases) {
    std::string message = failure_of(text);
    EXPECT_FALSE(message.empty()) << text.substr(0, 80);
  }
  // Every prefix of a valid document is refused.
  std::string valid = every_variant().to_json();
  for (std::size_t n = 0; n < valid.size(); n += 7) {
    EXPECT_FALSE(failure_of(valid.substr(0, n)).empty()) << n;
  }
  // Mutated documents either read or fail with a message; a mutation that
  // still reads writes back to text that reads the same.
  std::uint64_t state = 12345;
  const char replacements[] = "{}[]\",:0-1.e\\ ntfu\x01\xff";
  for (int round = 0; round < 3000; ++round) {
    std::string text = valid;
    for (int edits = 0; edits < 3; ++edits) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      std::size_t at = (state >> 33) % text.size();
      text[at] = replacements[(state >> 17) % (sizeof replacements - 1)];
    }
    try {
      Pandoc doc = Pandoc::from_json(text);
      EXPECT_EQ(Pandoc::from_json(doc.to_json()), doc);
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()), "");
    }
  }
}

}  // namespace
}  // namespace velmora
