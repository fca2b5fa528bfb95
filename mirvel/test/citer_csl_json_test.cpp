#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mirvel/citer/csl_json.hpp"

namespace mirvel::citer::csl_json {
namespace {

using entry::Date;
using entry::Entry;
using entry::Kind;
using entry::Numeric;
using entry::Person;

std::vector<CslJsonItem> load_ok(const std::string& text) {
  auto result = load_csl_json(text);
  if (auto* message = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << text << " -> " << *message;
    return {};
  }
  return std::get<std::vector<CslJsonItem>>(result);
}

Entry convert_one(const std::string& item_text) {
  auto items = load_ok("[" + item_text + "]");
  if (items.size() != 1) return Entry();
  return convert_csl_json(items).entries.at(0);
}

TEST(CslJsonLoad, RefusesBadTextsWholeWithTheReadersDescription) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"{}", "Error(\"invalid type: map, expected a sequence\", line: 1, column: 2)"},
      {"[{\"title\": \"x\"}]", "Error(\"missing field `id`\", line: 1, column: 15)"},
      {"[{\"id\": 17}]",
       "Error(\"invalid type: integer `17`, expected a string\", line: 1, column: 10)"},
      {"[{\"id\": \"a\", \"title\": null, \"title\": \"x\"}]",
       "Error(\"duplicate field `title`\", line: 1, column: 40)"},
      {"[{\"id\": \"a\", \"author\": {\"family\": \"Doe\"}}]",
       "Error(\"invalid type: map, expected a sequence\", line: 1, column: 40)"},
      {"[{\"id\": \"a\", \"issued\": \"2020\"}]",
       "Error(\"invalid type: string \\\"2020\\\", expected struct CslDate\", line: 1, column: "
       "29)"},
      {"[{\"id\": \"a\", \"issued\": {\"date-parts\": [2020]}}]",
       "Error(\"invalid type: integer `2020`, expected a sequence\", line: 1, column: 43)"},
      {"[{\"id\": \"a\", \"accessed\": \"x\"}]",
       "Error(\"invalid type: string \\\"x\\\", expected struct CslDate\", line: 1, column: 28)"},
      {"[3]",
       "Error(\"invalid type: integer `3`, expected struct CslJsonItem\", line: 1, column: 2)"},
      {"[{\"id\": \"a\", \"author\": [\"Doe\"]}]",
       "Error(\"invalid type: string \\\"Doe\\\", expected struct CslName\", line: 1, column: 29)"},
      {"\xEF\xBB\xBF[]", "Error(\"expected value\", line: 1, column: 1)"},
      {"[] x", "Error(\"trailing characters\", line: 1, column: 4)"},
  };
  for (const auto& c : cases) {
    auto result = load_csl_json(c.text);
    auto* message = std::get_if<std::string>(&result);
    ASSERT_NE(message, nullptr) << c.text;
    EXPECT_EQ(*message, "Failed to parse CSL JSON: " + c.message) << c.text;
  }
}

TEST(CslJsonLoad, ReadsFieldsAsWritten) {
  EXPECT_TRUE(load_ok("[]").empty());
  auto items = load_ok(
      "[{\"id\": \"a\"},"
      " {\"id\": \"b\", \"title\": \"\", \"doi\": \"x\", \"volume\": 12, \"issue\": \"12\", "
      "\"edition\": true,"
      "  \"author\": [], \"extra\": {\"deep\": [1, {\"x\": null}]}, \"issued\": {\"date-parts\": "
      "[[\"2020\", \"3\"]]}},"
      " {\"id\": \"c\", \"title\": null, \"volume\": null}]");
  ASSERT_EQ(items.size(), 3u);
  CslJsonItem only_id;
  only_id.id = "a";
  EXPECT_EQ(items[0], only_id);
  EXPECT_EQ(items[1].title, "");
  EXPECT_FALSE(items[1].doi.has_value());
  EXPECT_EQ(items[1].volume, velmora::json::Value(12));
  EXPECT_EQ(items[1].issue, velmora::json::Value("12"));
  EXPECT_EQ(items[1].edition, velmora::json::Value(true));
  EXPECT_EQ(items[1].author, std::vector<CslName>{});
  ASSERT_TRUE(items[1].issued && items[1].issued->date_parts);
  EXPECT_EQ(
      (*items[1].issued->date_parts)[0],
      (std::vector<velmora::json::Value>{velmora::json::Value("2020"), velmora::json::Value("3")}));
  CslJsonItem only_c;
  only_c.id = "c";
  EXPECT_EQ(items[2], only_c);
}

TEST(CslJsonConvert, KindsAndParents) {
  Entry plain = convert_one("{\"id\": \"a\"}");
  EXPECT_EQ(plain, Entry("a", Kind::Article));
  EXPECT_EQ(convert_one("{\"id\": \"a\", \"type\": \"Book\"}").kind, Kind::Misc);
  EXPECT_EQ(convert_one("{\"id\": \"a\", \"type\": \"book\"}").kind, Kind::Book);
  EXPECT_EQ(convert_one("{\"id\": \"a\", \"type\": \"dataset\"}").kind, Kind::Misc);

  struct Case {
    std::string type;
    Kind kind;
    Kind parent;
  };
  for (const auto& c :
       std::vector<Case>{{"paper-conference", Kind::ConferencePaper, Kind::Proceedings},
                         {"chapter", Kind::Chapter, Kind::Book},
                         {"book", Kind::Book, Kind::Periodical}}) {
    Entry e =
        convert_one("{\"id\": \"a1\", \"type\": \"" + c.type + "\", \"container-title\": \"C\"}");
    EXPECT_EQ(e.kind, c.kind) << c.type;
    ASSERT_EQ(e.parents.size(), 1u) << c.type;
    Entry parent("_parent_a1", c.parent);
    parent.title = "C";
    EXPECT_EQ(e.parents[0], parent) << c.type;
  }

  Entry nested =
      convert_one("{\"id\": \"a\", \"container-title\": \"C\", \"collection-title\": \"S\"}");
  ASSERT_EQ(nested.parents.size(), 1u);
  ASSERT_EQ(nested.parents[0].parents.size(), 1u);
  EXPECT_EQ(nested.parents[0].parents[0].key, "_grandparent_a");
  EXPECT_EQ(nested.parents[0].parents[0].kind, Kind::Anthology);
  EXPECT_EQ(nested.parents[0].parents[0].title, "S");
  EXPECT_TRUE(convert_one("{\"id\": \"a\", \"collection-title\": \"S\"}").parents.empty());
}

TEST(CslJsonConvert, Dates) {
  struct Case {
    std::string issued;
    std::optional<Date> date;
  };
  const std::vector<Case> cases = {
      {"{\"date-parts\": [[2020, 13, 5]]}", Date{2020, std::nullopt, 4, false}},
      {"{\"date-parts\": [[2020, 2, 31]]}", Date{2020, 1, 30, false}},
      {"{\"date-parts\": [[\"2020\", \"5\"]]}", Date{2020, std::nullopt, std::nullopt, false}},
      {"{\"date-parts\": [[\"+2020\"]]}", Date{2020, std::nullopt, std::nullopt, false}},
      {"{\"date-parts\": [[\"-44\"]]}", Date{-44, std::nullopt, std::nullopt, false}},
      {"{\"date-parts\": [[2020, 3], [2021, 4]]}", Date{2020, 2, std::nullopt, false}},
      {"{\"date-parts\": [[\"2020 \"]]}", std::nullopt},
      {"{\"date-parts\": [[\"-\"]]}", std::nullopt},
      {"{\"date-parts\": [[\"+-3\"]]}", std::nullopt},
      {"{\"date-parts\": [[2020.0]]}", std::nullopt},
      {"{\"date-parts\": [[true]]}", std::nullopt},
      {"{\"date-parts\": [[4294967296]]}", std::nullopt},
      {"{\"date-parts\": [[]], \"raw\": \"2020\"}", std::nullopt},
      {"{\"date-parts\": [], \"raw\": \"2020\"}", Date{2020, std::nullopt, std::nullopt, false}},
      {"{\"raw\": \"2020-02-03\"}", Date{2020, 1, 2, false}},
      {"{\"raw\": \"spring 2020\"}", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert_one("{\"id\": \"a\", \"issued\": " + c.issued + "}").date, c.date)
        << c.issued;
  }
}

TEST(CslJsonConvert, Names) {
  Entry e = convert_one(
      "{\"id\": \"a\", \"author\": [{\"given\": \"No\"}, {\"family\": \"Doe\", \"given\": \"J\", "
      "\"non-dropping-particle\": \"van\", \"dropping-particle\": \"de\", \"suffix\": \"Jr\"}, "
      "{\"family\": \"X\", \"literal\": \"ACME Corp\"}, {\"family\": \"Y\", \"dropping-particle\": "
      "\"de\"}],"
      " \"editor\": [{\"given\": \"Only\"}]}");
  // The dropping particle is kept as such, apart from the non-dropping one.
  EXPECT_EQ(e.authors, (std::vector<Person>{{"Doe", "J", "van", "Jr", {}, "de"},
                                            {"ACME Corp", {}, {}, {}, {}},
                                            {"Y", {}, {}, {}, {}, "de"}}));
  EXPECT_TRUE(e.editors.empty());
}

TEST(CslJsonConvert, FieldsNumbersAndAliases) {
  Entry e = convert_one(
      "{\"id\": \"a\", \"publisher-place\": \"Oslo\", \"volume\": true, \"issue\": \"12\", "
      "\"edition\": 2,"
      " \"page\": \"33-45\", \"URL\": \" https://example.org/x \", \"language\": \"en-US\", "
      "\"number\": \"7\","
      " \"DOI\": \"10.1/x\", \"genre\": \"g\", \"note\": \"n\", \"abstract\": \"ab\", \"ISBN\": "
      "\"i\"}");
  EXPECT_EQ(e.publisher, (entry::Publisher{std::nullopt, "Oslo"}));
  EXPECT_EQ(e.volume, entry::MaybeNumeric(std::string("true")));
  EXPECT_EQ(e.issue, entry::MaybeNumeric(Numeric{"12"}));
  EXPECT_EQ(e.edition, entry::MaybeNumeric(Numeric{"2"}));
  EXPECT_EQ(e.page_range, "33-45");
  EXPECT_EQ(e.url, "https://example.org/x");
  EXPECT_EQ(e.language, "en-US");
  EXPECT_EQ(e.serial_numbers.at("number"), "7");
  EXPECT_EQ(e.doi, "10.1/x");
  EXPECT_EQ(e.isbn, "i");

  Entry refused = convert_one("{\"id\": \"a\", \"URL\": \"not a url\", \"language\": \"e\"}");
  EXPECT_FALSE(refused.url.has_value());
  EXPECT_FALSE(refused.language.has_value());

  auto items = load_ok(
      "[{\"id\": \"a\", \"citation-key\": \"a\"}, {\"id\": \"b\", \"citation-key\": \"k\"},"
      " {\"id\": \"c\", \"citation-key\": \"k\"}]");
  auto converted = convert_csl_json(items);
  EXPECT_EQ(converted.entries.size(), 3u);
  EXPECT_EQ(converted.aliases, (entry::KeyAliases{{"k", "c"}}));
}

TEST(CslJsonConvert, NumericParser) {
  for (const char* text : {"12", "12-15", "1, 3 & 5", "2nd", "A3",
                           "12\xE2\x80\x93"
                           "13"}) {
    EXPECT_TRUE(entry::parse_numeric(text).has_value()) << text;
  }
  for (const char* text : {"", "true", "twelve", "12 pages", "1-", "-"}) {
    EXPECT_FALSE(entry::parse_numeric(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace mirvel::citer::csl_json
