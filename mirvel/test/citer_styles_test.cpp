// The built-in styles against a fixed bibliography of an article, a book, a
// chapter and a web page: every independent style renders the citations and
// the bibliography without failure, and the eight styles the application
// offers match golden outputs (test/golden/citer/<style>.txt, reviewed
// against each style's published rules). To rewrite the goldens after
// reviewing the change:
//   MIRVEL_WRITE_GOLDEN=1 build/mirvel/mirvel_tests --gtest_filter='CiterStyles.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "citer_html.hpp"
#include "mirvel/citer/archive.hpp"
#include "mirvel/citer/csl_json.hpp"
#include "mirvel/citer/processor.hpp"

namespace mirvel::citer {
namespace {

using processor::CitationRequest;
using processor::CiteForm;
using processor::CiteItem;

const char* const BIBLIOGRAPHY = R"json([
  {"id": "article", "type": "article-journal", "title": "The structure of scientific revolutions in data",
   "author": [{"family": "Okafor", "given": "Ngozi A."}, {"family": "Lindqvist", "given": "Erik"},
              {"family": "Moreau", "given": "Claire"}],
   "container-title": "Journal of Open Research", "volume": 12, "issue": "3", "page": "145-167",
   "issued": {"date-parts": [[2021, 6, 15]]}, "DOI": "10.1234/jor.2021.045"},
  {"id": "book", "type": "book", "title": "Methods of Careful Reading", "edition": "2",
   "author": [{"family": "Hartmann", "given": "Julia"}],
   "publisher": "Northfield University Press", "publisher-place": "Boston",
   "issued": {"date-parts": [[2018]]}, "ISBN": "978-0-00-000000-0"},
  {"id": "chapter", "type": "chapter", "title": "Citations as conversation",
   "author": [{"family": "Silva", "given": "Paulo"}],
   "editor": [{"family": "Nakamura", "given": "Yuki"}, {"family": "Brown", "given": "Alex"}],
   "container-title": "Handbook of Scholarly Writing", "publisher": "Meridian", "publisher-place": "London",
   "page": "33-58", "issued": {"date-parts": [[2019]]}},
  {"id": "web", "type": "webpage", "title": "Style guides compared",
   "author": [{"literal": "Writing Centre"}], "container-title": "Writing Centre Online",
   "URL": "https://example.org/guides", "issued": {"date-parts": [[2023, 2, 1]]}}
])json";

const std::vector<std::string> OFFERED = {"apa",
                                          "ieee",
                                          "modern-language-association",
                                          "vancouver",
                                          "harvard-cite-them-right",
                                          "american-chemical-society",
                                          "american-medical-association",
                                          "iso-690-author-date"};

std::vector<item::Item> items() {
  auto loaded = csl_json::load_csl_json(BIBLIOGRAPHY);
  auto converted = csl_json::convert_csl_json(std::get<std::vector<csl_json::CslJsonItem>>(loaded));
  std::vector<item::Item> out;
  for (const auto& e : converted.entries) out.push_back(item::from_entry(e));
  return out;
}

// Each item cited alone, then all four in one citation, then the article
// in prose and with a prefix, a locator suffix and its author suppressed.
std::string render_style(const std::string& name, const std::vector<item::Item>& its) {
  auto archived = archive::find_style(name);
  if (!archived || archived->dependent) return "no style";
  style::Style style = style::parse_style(archived->text);
  std::vector<CitationRequest> requests;
  for (const auto& it : its)
    requests.push_back({{CiteItem{&it, "", "", "", "", CiteForm::Normal}}});
  CitationRequest all;
  for (const auto& it : its) all.items.push_back(CiteItem{&it, "", "", "", "", CiteForm::Normal});
  requests.push_back(all);
  requests.push_back({{CiteItem{&its[0], "", "", "", "", CiteForm::Prose}}});
  requests.push_back({{CiteItem{&its[1], "", "", "see ", ", p. 33", CiteForm::Normal}}});
  requests.push_back({{CiteItem{&its[1], "", "", "", "", CiteForm::SuppressAuthor}}});
  std::vector<const item::Item*> bib;
  for (const auto& it : its) bib.push_back(&it);
  auto rendered = processor::render(style, archive::find_locale, requests, bib);
  std::string out = "citations:\n";
  for (const auto& c : rendered.citations) out += citer_html::html_of(c) + "\n";
  out += "bibliography:\n";
  if (rendered.bibliography) {
    for (const auto& e : rendered.bibliography->items) {
      if (e.first_field) out += citer_html::html_of(*e.first_field) + " ";
      out += citer_html::html_of(e.content) + "\n";
    }
  }
  return out;
}

TEST(CiterStyles, OfferedStylesMatchTheirGoldens) {
  auto its = items();
  for (const auto& name : OFFERED) {
    std::string got = render_style(name, its);
    std::string path = std::string(MIRVEL_TEST_DATA) + "/../golden/citer/" + name + ".txt";
    if (std::getenv("MIRVEL_WRITE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << got;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(got, expected.str()) << name;
  }
}

TEST(CiterStyles, EveryIndependentStyleRenders) {
  // Styles whose citations show nothing for these entries: one cites only an
  // archive location.
  const std::vector<std::string> empty_citations = {"national-archives-of-australia"};
  auto its = items();
  std::vector<std::string> failures;
  std::size_t count = 0;
  for (const auto& name : archive::independent_style_names()) {
    ++count;
    try {
      std::string out = render_style(name, its);
      bool empty = out.find("citations:\n\n") != std::string::npos;
      bool known =
          std::find(empty_citations.begin(), empty_citations.end(), name) != empty_citations.end();
      if (empty != known)
        failures.push_back(name + (empty ? ": an empty citation" : ": renders a citation now"));
    } catch (const std::exception& e) {
      failures.push_back(name + ": " + e.what());
    }
  }
  EXPECT_GT(count, 1000u);
  std::string all;
  for (const auto& f : failures) all += f + "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << count << " styles failed:\n" << all;
}

}  // namespace
}  // namespace mirvel::citer
