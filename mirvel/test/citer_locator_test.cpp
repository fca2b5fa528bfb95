#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "citer_rendered.hpp"
#include "mirvel/citer/locator.hpp"

namespace mirvel::citer::locator {
namespace {

TEST(CiterLocator, ReadsLabelPlaceAndRest) {
  struct Case {
    std::string suffix;
    std::string label;
    std::string locator;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {", p. 33", "page", "33", ""},
      {", pp. 33-35", "page", "33-35", ""},
      {" 33", "page", "33", ""},
      {", 33, emphasis added", "page", "33", ", emphasis added"},
      {", chap. 2", "chapter", "2", ""},
      {"chap. 2", "chapter", "2", ""},
      {", chapter 2", "chapter", "2", ""},
      {", sec. 4.2", "section", "4", ".2"},
      {", § 3", "section", "3", ""},
      {", vol. iv", "volume", "iv", ""},
      {", p. 3, 7 & 9", "page", "3, 7 & 9", ""},
      {", pages 10--12", "page", "10--12", ""},
      {", figs. 2-3", "figure", "2-3", ""},
      {", line 12a", "line", "12a", ""},
      {", and elsewhere", "", "", ", and elsewhere"},
      {", passim", "", "", ", passim"},
      {", chapters", "", "", ", chapters"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    Locator l = parse_locator(c.suffix);
    EXPECT_EQ(l.label, c.label) << "row: " << c.suffix;
    EXPECT_EQ(l.locator, c.locator) << "row: " << c.suffix;
    EXPECT_EQ(l.suffix, c.rest) << "row: " << c.suffix;
  }
}

const char* const KNUTH = R"json([
  {"id": "knuth", "type": "book", "title": "The TeXbook", "author": [{"family": "Knuth", "given": "Donald E."}],
   "issued": {"date-parts": [[1986]]}, "publisher": "Addison-Wesley"}
])json";

// Locators are printed with the style's own label term, plural by their
// content, ranges with an en dash.
TEST(CiterLocator, PrintedAsTheStyleSays) {
  struct Case {
    std::string style;
    std::string markdown;
    std::string citation;
  };
  const std::vector<Case> cases = {
      {"apa", "[@knuth, p. 33]", "(Knuth, 1986, p. 33)"},
      {"apa", "[@knuth, pp. 33-35]",
       "(Knuth, 1986, pp. 33\xE2\x80\x93"
       "35)"},
      {"apa", "[@knuth, 33-35]",
       "(Knuth, 1986, pp. 33\xE2\x80\x93"
       "35)"},
      {"apa", "[@knuth, p. 33-35]",
       "(Knuth, 1986, pp. 33\xE2\x80\x93"
       "35)"},
      {"apa", "[@knuth, chapter 2]", "(Knuth, 1986, Chapter 2)"},
      {"apa", "[@knuth, 33, emphasis added]", "(Knuth, 1986, p. 33, emphasis added)"},
      {"apa", "@knuth [chap. 2]", "Knuth (1986, Chapter 2)"},
      {"apa", "@knuth [p. 3]", "Knuth (1986, p. 3)"},
      {"chicago-author-date", "[@knuth, 33]", "(Knuth 1986, 33)"},
      {"chicago-author-date", "@knuth [chap. 2]", "Knuth (1986, chap. 2)"},
      {"ieee", "[@knuth, p. 3]", "[1, p. 3]"},
      {"ieee", "[@knuth, chap. 2]", "[1, Ch. 2]"},
      {"modern-language-association", "[@knuth, pp. 3-5]",
       "(Knuth 3\xE2\x80\x93"
       "5)"},
      {"harvard-cite-them-right", "[@knuth, p. 3]", "(Knuth, 1986, p. 3)"},
      // A style whose citations print no locator prints none (a superscript
      // number here).
      {"american-chemical-society", "[@knuth, p. 3]", "1"},
  };
  for (const auto& c : cases) {
    auto r = citer_rendered::render(c.markdown, c.style, {{"references.json", KNUTH}});
    ASSERT_EQ(r.citations.size(), 1u) << "row: " << c.style << " " << c.markdown;
    EXPECT_EQ(r.citations[0], c.citation) << "row: " << c.style << " " << c.markdown;
  }
}

}  // namespace
}  // namespace mirvel::citer::locator
