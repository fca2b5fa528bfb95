// Punctuation where affixes of nested elements meet, in the processor's own
// output: a mark is never doubled, also across the space of a nested suffix
// ("Title. " followed by ". "), and the stronger of two marks stays; a
// delimiter followed by a prefix keeps both. And a citation of many works
// takes time linear in them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "citer_html.hpp"
#include "mirvel/citer/archive.hpp"
#include "mirvel/citer/processor.hpp"
#include "work_count.hpp"

namespace mirvel::citer::processor {
namespace {

// A style whose citation is the title with an inner suffix inside a macro
// call with an outer suffix, followed by "next".
std::string style_text(const std::string& inner, const std::string& outer) {
  return R"(<style xmlns="http://purl.org/net/xbiblio/csl" class="in-text" version="1.0">
  <info><id/><title/></info>
  <macro name="title"><text variable="title" suffix=")" +
         inner + R"("/></macro>
  <citation><layout><text macro="title" suffix=")" +
         outer + R"("/><text value="next"/></layout></citation>
</style>)";
}

// The citation of one item in a style.
std::string cite_html(const std::string& style_xml, const item::Item& item) {
  style::Style style = style::parse_style(style_xml);
  std::vector<CitationRequest> requests(1);
  requests[0].items.push_back(CiteItem{&item, "", "", "", "", CiteForm::Normal});
  auto rendered = render(style, archive::find_locale, requests, {&item});
  return rendered.citations.empty() ? "" : citer_html::html_of(rendered.citations[0]);
}

// The citation of a book titled "Title" in the style.
std::string citation_of(const std::string& style_text) {
  item::Item item;
  item.id = "a";
  item.type = "book";
  item.variables["title"] = "Title";
  return cite_html(style_text, item);
}

TEST(CslPunctuation, MarksMeetingAcrossAffixesAreNotDoubled) {
  struct Case {
    const char* inner;
    const char* outer;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {". ", ". ", "Title. next"},  // the fault once seen in iso-690: "Title. . next"
      {".", ". ", "Title. next"},  {"?", ". ", "Title? next"},  {";", ": ", "Title; next"},
      {":", "! ", "Title! next"},  {".", ", ", "Title., next"}, {"", ". ", "Title. next"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(citation_of(style_text(c.inner, c.outer)), c.expected)
        << "inner " << c.inner << " outer " << c.outer;
  }
}

TEST(CslNames, GivenNamesBecomeInitials) {
  struct Case {
    const char* given;
    const char* name_attributes;
    const char* style_attributes;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"Jean-Paul", R"(initialize-with=". ")", "", "J.-P. Doe"},
      {"Jean-Paul", R"(initialize-with=". ")", R"(initialize-with-hyphen="false")", "J. P. Doe"},
      {"Jean-Paul", R"(initialize-with="." initialize="false")", "", "Jean-Paul Doe"},
      {"Guo-ping", R"(initialize-with=".")", "", "G. Doe"},
      {"TSerendorjiin", R"(initialize-with=".")", "", "Ts. Doe"},
      {"John Bertrand de Cusance", R"(initialize-with=".")", "", "J.B. de C. Doe"},
      {"Ph. M.E.", R"(initialize-with="")", "", "PhME Doe"},
      {"John M.E.", R"(initialize-with=". " initialize="false")", "", "John M. E. Doe"},
      {"ME", R"(initialize-with=".")", "", "M. Doe"},
  };
  for (const auto& c : cases) {
    item::Item item;
    item.id = "a";
    item.type = "book";
    item::Name name;
    name.family = "Doe";
    name.given = c.given;
    item.names["author"].push_back(name);
    std::string style =
        std::string(
            R"(<style xmlns="http://purl.org/net/xbiblio/csl" class="in-text" version="1.0" )") +
        c.style_attributes +
        R"(><info><id/><title/></info><citation><layout><names variable="author"><name )" +
        c.name_attributes + "/></names></layout></citation></style>";
    EXPECT_EQ(cite_html(style, item), c.expected)
        << c.given << " " << c.name_attributes << " " << c.style_attributes;
  }
}

TEST(CslPunctuation, DelimiterBeforeAPrefixKeepsBothMarks) {
  EXPECT_EQ(
      citation_of(R"(<style xmlns="http://purl.org/net/xbiblio/csl" class="in-text" version="1.0">
  <info><id/><title/></info>
  <citation><layout><group delimiter=", "><text variable="title"/><text variable="title" prefix=", "/></group>
  </layout></citation>
</style>)"),
      "Title, , Title");
}

// Works of k × 200 authors, one each, all of 2000.
std::vector<item::Item> works_of_authors(std::size_t k) {
  std::vector<item::Item> items(200 * k);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].id = "w" + std::to_string(i);
    items[i].type = "book";
    items[i].variables["title"] = "Title " + std::to_string(i);
    item::Name author;
    author.family = "Author" + std::to_string(i);
    author.given = "Ann";
    items[i].names["author"].push_back(std::move(author));
    items[i].dates["issued"].parts.push_back(item::DateParts{.year = 2000, .has_year = true});
  }
  return items;
}

// All the items cited together in one citation.
Rendered cite_together(const style::Style& style, const std::vector<item::Item>& items) {
  std::vector<CitationRequest> requests(1);
  std::vector<const item::Item*> cited;
  for (const auto& item : items) {
    CiteItem cite;
    cite.item = &item;
    requests[0].items.push_back(cite);
    cited.push_back(&item);
  }
  return render(style, archive::find_locale, requests, cited);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// "apa" collapses the works of one author in a citation into one group: the
// authors are told apart once each, not each against every later one.
TEST(CiterGrowth, CitationOfManyAuthorsRendersInLinearTime) {
  const style::Style style = style::parse_style(archive::find_style("apa")->text);
  work_count::expect_linear(works_of_authors, [&](const std::vector<item::Item>& items) {
    auto rendered = cite_together(style, items);
    // Every author is a group of its own, between the layout's delimiters.
    EXPECT_EQ(occurrences(citer_html::html_of(rendered.citations.at(0)), "; "), items.size() - 1);
  });
}

// Two works of `n` authors each, alike but for the last author and sharing
// the year, cited together in a style that adds names to tell them apart.
std::vector<item::Item> works_told_apart_by_last_name(std::size_t n) {
  std::vector<item::Item> items(2);
  for (std::size_t k = 0; k < items.size(); ++k) {
    items[k].id = "w" + std::to_string(k);
    items[k].type = "book";
    items[k].variables["title"] = "Title";
    items[k].dates["issued"].parts.push_back(item::DateParts{2000, 0, 0, 0, true});
    for (std::size_t j = 0; j < n; ++j) {
      item::Name name;
      name.family = "Family" + std::to_string(j) + (j + 1 == n ? "-" + std::to_string(k) : "");
      name.given = "Given";
      items[k].names["author"].push_back(name);
    }
  }
  return items;
}

// Adding names until two citations read apart costs work linear in the
// names: counted as names rendered, twice the names take about twice the
// work (a quadratic search took four times).
TEST(CiterGrowth, DisambiguationByAddingNamesIsLinearInTheNames) {
  const style::Style style = style::parse_style(archive::find_style("apa")->text);
  auto work = [&](std::size_t n) {
    auto items = works_told_apart_by_last_name(n);
    auto rendered = cite_together(style, items);
    // The last authors, which tell the works apart, are shown.
    std::string html = citer_html::html_of(rendered.citations.at(0));
    EXPECT_NE(html.find("Family" + std::to_string(n - 1) + "-0"), std::string::npos) << n;
    EXPECT_NE(html.find("Family" + std::to_string(n - 1) + "-1"), std::string::npos) << n;
    return static_cast<double>(rendered.names_rendered);
  };
  double small = work(500);
  double large = work(1000);
  EXPECT_LT(large / small, work_count::LINEAR_BOUND) << small << " " << large;
}

}  // namespace
}  // namespace mirvel::citer::processor
