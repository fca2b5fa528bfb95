#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mirvel/citer/bibtex.hpp"

namespace mirvel::citer::bibtex {
namespace {

using entry::Entry;
using entry::Kind;
using entry::Person;

std::vector<Entry> parse_ok(const std::string& text) {
  auto result = parse_bibtex(text);
  if (auto* errors = std::get_if<std::vector<BibError>>(&result)) {
    ADD_FAILURE() << describe(*errors);
    return {};
  }
  return std::get<std::vector<Entry>>(result);
}

TEST(BibTexRead, StringsCommentsPreamblesAndConcatenation) {
  auto entries = parse_ok(R"(
    % a comment line
    @comment{ anything {nested} here }
    @preamble{ "\newcommand{\x}{y}" }
    @STRING{ pub = "Big" # { House} }
    @Book{b1, title = "A " # {Braced {Title}}, publisher = pub # " Ltd", year = 1999, month = mar,}
    @article(a1, title = {T}, journal = {J}, volume = "3", number = 4, pages = {1--5})
  )");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "b1");
  EXPECT_EQ(entries[0].kind, Kind::Book);
  EXPECT_EQ(entries[0].title, "A Braced Title");
  ASSERT_TRUE(entries[0].publisher.has_value());
  EXPECT_EQ(entries[0].publisher->name, "Big House Ltd");
  EXPECT_EQ(entries[0].date, (entry::Date{1999, 2, std::nullopt, false}));
  EXPECT_EQ(entries[1].kind, Kind::Article);
  EXPECT_EQ(entries[1].issue, entry::MaybeNumeric(entry::Numeric{"4"}));
  EXPECT_EQ(entries[1].page_range, "1–5");
  ASSERT_EQ(entries[1].parents.size(), 1u);
  EXPECT_EQ(entries[1].parents[0].title, "J");
  EXPECT_EQ(entries[1].parents[0].kind, Kind::Periodical);
}

TEST(BibTexRead, LatexToUnicode) {
  struct Case {
    std::string latex;
    std::string text;
  };
  const std::vector<Case> cases = {
      {R"(G{\"o}del)", "Gödel"},
      {R"(\'{e}t\'e)", "été"},
      {R"(\c{c}a \c c)", "ça ç"},
      {R"(Stra{\ss}e)", "Straße"},
      {R"({\o}re \AE)", "øre Æ"},
      {R"(\v{S}koda)", "Škoda"},
      {R"(a--b---c)", "a–b—c"},
      {R"(``q'')", "“q”"},
      {R"(50\% \& \$)", "50% & $"},
      {R"(\emph{Word} \textbf{x})", "Word x"},
      {R"(a~b)", "a\u00A0b"},
      {R"(\'\i)", "í"},
      {R"(\"{\i}n)", "ïn"},
      {R"(\={o})", "ō"},
      {R"(\k{a})", "ą"},
  };
  for (const auto& c : cases) EXPECT_EQ(latex_to_unicode(c.latex), c.text) << c.latex;
}

TEST(BibTexRead, Names) {
  struct Case {
    std::string names;
    std::vector<Person> persons;
  };
  const std::vector<Case> cases = {
      {"Jane Doe", {{"Doe", "Jane", {}, {}, {}}}},
      {"Doe, Jane and Roe, R.", {{"Doe", "Jane", {}, {}, {}}, {"Roe", "R.", {}, {}, {}}}},
      {"Ludwig van Beethoven", {{"Beethoven", "Ludwig", "van", {}, {}}}},
      {"van der Berg, Jan", {{"Berg", "Jan", "van der", {}, {}}}},
      {"King, Jr, Martin Luther", {{"King", "Martin Luther", {}, "Jr", {}}}},
      {"{World Health Organization}", {{"World Health Organization", {}, {}, {}, {}}}},
      {"Doe, Jane and others", {{"Doe", "Jane", {}, {}, {}}}},
      {"Jean de La Fontaine", {{"La Fontaine", "Jean", "de", {}, {}}}},
      {"Kurt G{\\\"o}del AND Alan Turing",
       {{"Gödel", "Kurt", {}, {}, {}}, {"Turing", "Alan", {}, {}, {}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_names(c.names), c.persons) << c.names;
}

TEST(BibTexRead, ErrorsFailTheWholeText) {
  struct Case {
    std::string text;
    std::string described;
  };
  const std::vector<Case> cases = {
      {"@book{a, title = {open", "[line 1: unclosed `{`]"},
      {"@book{a, title = x}", "[line 1: undefined string `x`]"},
      {"@book{a,\n title = \"q}\"}", "[line 2: unbalanced `}` in a quoted value]"},
      {"@book{a title = {x}}", "[line 1: expected `,` or `}` in entry a]"},
      {"@book{a, title {x}}\n@book{b, = {y}}", "[line 1: expected `=`, line 2: expected a name]"},
      {"@book", "[line 1: expected `{` or `(` after @book]"},
      {"@book{, title = {x}}", "[line 1: entry without a key]"},
      {"@book{a, title = {" + std::string(600, '{'), "[line 1: braces nested too deeply]"},
  };
  for (const auto& c : cases) {
    auto result = parse_bibtex(c.text);
    auto* errors = std::get_if<std::vector<BibError>>(&result);
    ASSERT_NE(errors, nullptr) << c.text;
    EXPECT_EQ(describe(*errors), c.described) << c.text;
  }
}

TEST(BibTexRead, ManyErrorsStayBounded) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "@book{x, = }\n";
  auto result = parse_bibtex(text);
  ASSERT_TRUE(std::holds_alternative<std::vector<BibError>>(result));
  EXPECT_EQ(std::get<std::vector<BibError>>(result).size(), 100u);
}

// The biblatex example database of Debian's texlive-bibtex-extra.
TEST(BibTexRead, BiblatexExamples) {
  const std::filesystem::path path =
      "/usr/share/texlive/texmf-dist/bibtex/bib/biblatex/biblatex/biblatex-examples.bib";
  if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << "biblatex-examples.bib is absent";
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  auto entries = parse_ok(text.str());
  std::size_t declared = 0;
  for (std::size_t at = text.str().find("\n@"); at != std::string::npos;
       at = text.str().find("\n@", at + 1)) {
    if (text.str().compare(at + 2, 6, "string") != 0) ++declared;
  }
  EXPECT_EQ(entries.size(), declared);
  auto find = [&](const std::string& key) -> const Entry* {
    for (const auto& e : entries) {
      if (e.key == key) return &e;
    }
    ADD_FAILURE() << "no entry " << key;
    return nullptr;
  };
  struct Case {
    std::string key;
    Kind kind;
    std::string title;
    std::string first_author;
    int year;
    std::string container;
  };
  const std::vector<Case> cases = {
      {"aksin", Kind::Article,
       "Effect of immobilization on catalytic characteristics of saturated "
       "Pd-N-heterocyclic carbenes in Mizoroki-Heck reactions",
       "Aksın", 2006, "J.\u00A0Organomet. Chem."},
      {"angenendt", Kind::Article,
       "In Honore Salvatoris\u00A0– Vom Sinn und Unsinn der Patrozinienkunde", "Angenendt", 2002,
       "Revue d'Histoire Ecclésiastique"},
      {"kastenholz", Kind::Article,
       "Computation of methodology-independent ionic solvation free energies from molecular "
       "simulations",
       "Kastenholz", 2006, "J.\u00A0Chem. Phys."},
      {"knuth:ct", Kind::Book, "Computers & Typesetting", "Knuth", 1984, ""},
      {"vangennep", Kind::Book, "Les rites de passage", "Gennep", 1909, ""},
      {"cicero", Kind::Book, "De natura deorum. Über das Wesen der Götter", "Cicero", 1995, ""},
      {"iliad", Kind::Book, "Die Ilias", "Homer", 2004, ""},
      {"glashow", Kind::Article, "Partial Symmetries of Weak Interactions", "Glashow", 1961,
       "Nucl.\u00A0Phys."},
      {"shore", Kind::Article, "Twice-Born, Once Conceived", "Shore", 1991,
       "American Anthropologist"},
      {"weinberg", Kind::Article, "A Model of Leptons", "Weinberg", 1967,
       "Phys.\u00A0Rev.\u00A0Lett."},
      {"companion", Kind::Book, "The LaTeX Companion", "Goossens", 1994, ""},
      {"reese", Kind::Article, "Georgia in Anglo-Spanish Diplomacy, 1736–1739", "Reese", 1958,
       "William and Mary Quarterly"},
  };
  for (const auto& c : cases) {
    const Entry* e = find(c.key);
    if (!e) continue;
    EXPECT_EQ(e->kind, c.kind) << c.key;
    EXPECT_EQ(e->title, c.title) << c.key;
    ASSERT_FALSE(e->authors.empty()) << c.key;
    EXPECT_EQ(e->authors[0].name, c.first_author) << c.key;
    ASSERT_TRUE(e->date.has_value()) << c.key;
    EXPECT_EQ(e->date->year, c.year) << c.key;
    if (!c.container.empty()) {
      ASSERT_EQ(e->parents.size(), 1u) << c.key;
      EXPECT_EQ(e->parents[0].title, c.container) << c.key;
    }
  }
  if (const Entry* e = find("vangennep")) {
    EXPECT_EQ(e->authors[0].prefix, "van");
  }
  if (const Entry* e = find("kastenholz")) {
    EXPECT_EQ(e->doi, "10.1063/1.2172593");
    EXPECT_EQ(e->volume, entry::MaybeNumeric(entry::Numeric{"124"}));
    EXPECT_EQ(e->authors[1].name, "Hünenberger");
  }
}

}  // namespace
}  // namespace mirvel::citer::bibtex
