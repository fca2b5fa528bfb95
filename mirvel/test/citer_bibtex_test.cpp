#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mirvel/citer/bibtex.hpp"
#include "work_count.hpp"

namespace mirvel::citer::bibtex {
namespace {

using entry::Entry;
using entry::Kind;
using entry::Person;

std::vector<Entry> parse_ok(const std::string& text) {
  auto result = parse_bibtex(text);
  if (!result.errors.empty()) ADD_FAILURE() << describe(result.errors);
  return result.entries;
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
  // English titles are in sentence case; braced words are kept as written.
  EXPECT_EQ(entries[0].title, "A braced <span class=\"nocase\">Title</span>");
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
      // A "von" part is a particle that goes with the given name when the
      // name is inverted ("Beethoven, Ludwig van"), as biblatex has it by default.
      {"Ludwig van Beethoven", {{"Beethoven", "Ludwig", {}, {}, {}, "van"}}},
      {"van der Berg, Jan", {{"Berg", "Jan", {}, {}, {}, "van der"}}},
      {"King, Jr, Martin Luther", {{"King", "Martin Luther", {}, "Jr", {}}}},
      {"{World Health Organization}", {{"World Health Organization", {}, {}, {}, {}}}},
      {"Doe, Jane and others", {{"Doe", "Jane", {}, {}, {}}}},
      {"Jean de La Fontaine", {{"La Fontaine", "Jean", {}, {}, {}, "de"}}},
      {"Kurt G{\\\"o}del AND Alan Turing",
       {{"Gödel", "Kurt", {}, {}, {}}, {"Turing", "Alan", {}, {}, {}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_names(c.names), c.persons) << c.names;
}

// A bad entry is skipped with a warning naming its line; the entries
// around it are kept.
TEST(BibTexRead, ErrorsSkipTheirEntry) {
  struct Case {
    std::string text;
    std::string described;
  };
  const std::string skipped = "; the entry at line 1 is skipped";
  const std::vector<Case> cases = {
      {"@book{a, title = {open", "[line 1: unclosed `{`" + skipped + "]"},
      {"@book{a, title = x}", "[line 1: undefined string `x`" + skipped + "]"},
      {"@book{a,\n title = \"q}\"}", "[line 2: unbalanced `}` in a quoted value" + skipped + "]"},
      {"@book{a title = {x}}", "[line 1: expected `,` or `}` in entry a" + skipped + "]"},
      {"@book{a, title {x}}\n@book{b, = {y}}",
       "[line 1: expected `=`" + skipped +
           ", line 2: expected a name; the entry at line 2 is skipped]"},
      {"@book", "[line 1: expected `{` or `(` after @book" + skipped + "]"},
      {"@book{, title = {x}}", "[line 1: entry without a key" + skipped + "]"},
      {"@book{a, title = {" + std::string(600, '{'),
       "[line 1: braces nested too deeply" + skipped + "]"},
      // A stray `}` ends the entry early: its other fields would be lost.
      {"@book{a, title = {T}}, year = 2000}", "[line 1: stray `}` after entry a" + skipped + "]"},
  };
  const std::string good_before = "@book{before, title = {B}}\n";
  const std::string good_after = "\n@book{after, title = {A}}\n";
  for (const auto& c : cases) {
    auto alone = parse_bibtex(c.text);
    EXPECT_TRUE(alone.entries.empty()) << "row: " << c.text;
    EXPECT_EQ(describe(alone.errors), c.described) << "row: " << c.text;
    auto among = parse_bibtex(good_before + c.text + good_after);
    std::vector<std::string> keys;
    for (const auto& e : among.entries) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"before", "after"})) << "row: " << c.text;
    EXPECT_FALSE(among.errors.empty()) << "row: " << c.text;
  }
}

TEST(BibTexRead, ManyErrorsStayBounded) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "@book{x, = }\n";
  text += "@book{last, title = {L}}\n";
  auto result = parse_bibtex(text);
  EXPECT_EQ(result.errors.size(), 100u);
  ASSERT_EQ(result.entries.size(), 1u);
  EXPECT_EQ(result.entries[0].key, "last");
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
       "<span class=\"nocase\">Pd-N</span>-heterocyclic carbenes in <span "
       "class=\"nocase\">Mizoroki-Heck</span> reactions",
       "Aksın", 2006, "J.\u00A0Organomet. Chem."},
      {"angenendt", Kind::Article,
       "In Honore Salvatoris\u00A0– Vom Sinn und Unsinn der Patrozinienkunde", "Angenendt", 2002,
       "Revue d'Histoire Ecclésiastique"},
      {"kastenholz", Kind::Article,
       "Computation of methodology-independent ionic solvation free energies from molecular "
       "simulations: <span class=\"nocase\">I</span>. <span class=\"nocase\">The</span> "
       "electrostatic potential in molecular liquids",
       "Kastenholz", 2006, "J.\u00A0Chem. Phys."},
      {"knuth:ct", Kind::Book, "Computers & typesetting", "Knuth", 1984, ""},
      // With useprefix, the particle is part of the family name.
      {"vangennep", Kind::Book, "Les rites de passage", "van Gennep", 1909, ""},
      {"cicero", Kind::Book, "De natura deorum. Über das Wesen der Götter", "Cicero", 1995, ""},
      {"iliad", Kind::Book, "Die Ilias", "Homer", 2004, ""},
      {"glashow", Kind::Article, "Partial symmetries of weak interactions", "Glashow", 1961,
       "Nucl.\u00A0Phys."},
      {"shore", Kind::Article,
       "Twice-born, once conceived: Meaning construction and cultural cognition", "Shore", 1991,
       "American Anthropologist"},
      {"weinberg", Kind::Article, "A model of leptons", "Weinberg", 1967,
       "Phys.\u00A0Rev.\u00A0Lett."},
      {"companion", Kind::Book, "The <span class=\"nocase\">LaTeX</span> companion", "Goossens",
       1994, ""},
      {"reese", Kind::Article,
       "Georgia in <span class=\"nocase\">Anglo-Spanish</span> diplomacy, 1736–1739", "Reese", 1958,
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
    EXPECT_EQ(e->authors[0].dropping_particle, std::nullopt);
  }
  if (const Entry* e = find("kastenholz")) {
    EXPECT_EQ(e->doi, "10.1063/1.2172593");
    EXPECT_EQ(e->volume, entry::MaybeNumeric(entry::Numeric{"124"}));
    EXPECT_EQ(e->authors[1].name, "Hünenberger");
  }
}

}  // namespace
}  // namespace mirvel::citer::bibtex

namespace mirvel::citer::bibtex {
namespace {

const Entry* entry_of(const Parsed& parsed, const std::string& key) {
  for (const auto& e : parsed.entries) {
    if (e.key == key) return &e;
  }
  return nullptr;
}

std::string container_of(const Entry& e) {
  return e.parents.empty() ? "" : e.parents[0].title.value_or("");
}

TEST(BibTexFields, InheritedThroughCrossrefAndXdata) {
  struct Case {
    std::string text;
    std::string key;
    std::string title;
    std::string container;
    std::string publisher;
    std::size_t warnings;
  };
  const std::vector<Case> cases = {
      // A collection's title becomes the booktitle of a chapter in it.
      {"@incollection{c, title = {Ch}, crossref = {b}}\n@collection{b, title = {Big}, "
       "subtitle = {Sub}, publisher = {P}}",
       "c", "Ch", "Big: Sub", "P", 0},
      // A multi-volume work's title becomes the maintitle.
      {"@book{v, title = {Vol}, crossref = {m}}\n@mvbook{m, title = {Main}, publisher = {P}}", "v",
       "Vol", "Main", "P", 0},
      // Keys of crossref are matched without regard to case; the child's own
      // fields win.
      {"@inbook{c, title = {Ch}, publisher = {Own}, crossref = {BIG}}\n@book{big, title = {B}, "
       "publisher = {P}}",
       "c", "Ch", "B", "Own", 0},
      {"@book{a, title = {A}, xdata = {x1, x2}}\n@xdata{x1, publisher = {P}}\n@xdata{x2, "
       "location = {L}}",
       "a", "A", "", "P", 0},
      // Links that are undefined or lead in a circle are warned of.
      {"@book{a, title = {A}, crossref = {nowhere}}", "a", "A", "", "", 1},
      {"@inbook{a, title = {A}, crossref = {b}}\n@inbook{b, title = {B}, crossref = {a}, "
       "publisher = {P}}",
       "a", "A", "B", "P", 2},
      {"@book{a, title = {A}, xdata = {a}}", "a", "A", "", "", 1},
  };
  for (const auto& c : cases) {
    Parsed parsed = parse_bibtex(c.text);
    const Entry* e = entry_of(parsed, c.key);
    ASSERT_NE(e, nullptr) << "row: " << c.text;
    EXPECT_EQ(e->title.value_or(""), c.title) << "row: " << c.text;
    EXPECT_EQ(container_of(*e), c.container) << "row: " << c.text;
    std::string publisher = e->publisher ? e->publisher->name.value_or("") : "";
    EXPECT_EQ(publisher, c.publisher) << "row: " << c.text;
    EXPECT_EQ(parsed.errors.size(), c.warnings)
        << "row: " << c.text << " " << describe(parsed.errors);
    EXPECT_EQ(entry_of(parsed, "x1"), nullptr) << "row: " << c.text;
  }
}

std::string variable_of(const Entry& e, const char* name) {
  auto it = e.variables.find(name);
  return it == e.variables.end() ? "" : it->second;
}

// Every title of an entry is kept: subtitles and addons joined to the title
// they belong to, a multi-volume work's title as the container and then the
// volume's own title as the volume title, whether written in the entry or
// inherited.
TEST(BibTexFields, EveryTitleIsKept) {
  struct Case {
    std::string text;
    std::string key;
    std::string title;
    std::string container;
    std::string volume_title;
  };
  const std::string fr = ", langid = {french}";
  const std::vector<Case> cases = {
      {"@inproceedings{a, title = {Le De Anima}, booktitle = {Aristotle on Mind},"
       " booktitleaddon = {Proceedings of the Seventh Symposium}" +
           fr + "}",
       "a", "Le De Anima", "Aristotle on Mind. Proceedings of the Seventh Symposium", ""},
      {"@inproceedings{a, title = {Weak Interactions}, booktitle = {Elementary Particle Theory},"
       " booksubtitle = {Relativistic Groups}, booktitleaddon = {Proceedings of the {Eighth Nobel"
       " Symposium}}}",
       "a", "Weak interactions",
       "Elementary particle theory: Relativistic groups. Proceedings of the "
       "<span class=\"nocase\">Eighth Nobel Symposium</span>",
       ""},
      {"@book{a, title = {Why Read?}, titleaddon = {An Essay}}", "a", "Why read? An essay", "", ""},
      {"@inbook{a, title = {Kritik der praktischen Vernunft}, booktitle = {Kritik der praktischen"
       " Vernunft. Kritik der Urtheilskraft}, maintitle = {Kants Werke}, maintitleaddon ="
       " {Akademie Textausgabe}, volume = 5, langid = {german}}",
       "a", "Kritik der praktischen Vernunft", "Kants Werke. Akademie Textausgabe",
       "Kritik der praktischen Vernunft. Kritik der Urtheilskraft"},
      {"@incollection{a, title = {Essay}, booktitle = {Volume One}, maintitle = {Works},"
       " mainsubtitle = {Critical Edition}}",
       "a", "Essay", "Works: Critical edition", "Volume one"},
      {"@inproceedings{a, title = {Paper}, booktitle = {Part Two}, maintitle = {Proceedings}}", "a",
       "Paper", "Proceedings", "Part two"},
      // A volume of a multi-volume work: the work holds the volume.
      {"@book{a, title = {The {TeX}book}, maintitle = {Computers \\& Typesetting}, volume = {A}}",
       "a", "The <span class=\"nocase\">TeX</span>book", "Computers & typesetting", ""},
      // Inherited: a book's addon goes with its title into the chapter's
      // booktitle, a multi-volume work's into the maintitle.
      {"@inbook{c, title = {Ch}, crossref = {b}}\n@book{b, title = {Vol}, titleaddon = {Add},"
       " crossref = {m}}\n@mvbook{m, title = {Main}, titleaddon = {More}}",
       "c", "Ch", "Main. More", "Vol. Add"},
  };
  for (const auto& c : cases) {
    Parsed parsed = parse_bibtex(c.text);
    const Entry* e = entry_of(parsed, c.key);
    ASSERT_NE(e, nullptr) << "row: " << c.text;
    EXPECT_EQ(e->title.value_or(""), c.title) << "row: " << c.text;
    EXPECT_EQ(container_of(*e), c.container) << "row: " << c.text;
    EXPECT_EQ(variable_of(*e, "volume-title"), c.volume_title) << "row: " << c.text;
  }
}

// A chain of crossrefs longer than any real one is followed a bounded number
// of links, and reading it stays linear.
TEST(BibTexFields, LongCrossrefChainsAreCut) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "@inbook{e" + std::to_string(i) + ", title = {T" + std::to_string(i) +
            "}, crossref = {e" + std::to_string(i + 1) + "}}\n";
  }
  Parsed parsed = parse_bibtex(text);
  EXPECT_EQ(parsed.entries.size(), 2000u);
  EXPECT_FALSE(parsed.errors.empty());
}

TEST(BibTexFields, FieldMarkupAndSentenceCase) {
  struct Case {
    std::string latex;
    bool sentence_case;
    std::string markup;
  };
  const std::string nocase_open = "<span class=\"nocase\">";
  const std::vector<Case> cases = {
      {"\\emph{Word} and \\textbf{bold}", false, "<i>Word</i> and <b>bold</b>"},
      {"\\mkbibquote{Quoted} \\mkbibemph{em} \\mkbibbold{b}", false,
       "\u201C<span class=\"nocase\">Quoted</span>\u201D <i>em</i> <b>b</b>"},
      {"H\\textsubscript{2}O and x\\textsuperscript{2} \\textsc{Caps}", false,
       "H<sub>2</sub>O and x<sup>2</sup> <sc>Caps</sc>"},
      {"\\unknown{kept} text", false, "kept text"},
      {"A {Protected} Word", false, "A " + nocase_open + "Protected</span> Word"},
      {"The Art of Computer Programming", true, "The art of computer programming"},
      {"The {TeX}book and {DNA} of McDonald and iPhone", true,
       "The " + nocase_open + "TeX</span>book and " + nocase_open +
           "DNA</span> of McDonald and iPhone"},
      {"Title: The Subtitle? Yes! Another. One", true, "Title: The subtitle? Yes! Another. One"},
      {"G{\\\"o}del's Proof", true, "Gödel's proof"},
      // Quoted words keep their case, as a braced group does.
      {"On \\mkbibquote{Quoted} Words", true,
       "On \u201C<span class=\"nocase\">Quoted</span>\u201D words"},
      {"Open {brace", false, "Open " + nocase_open + "brace</span>"},
      // Each part of a hyphenated word is a word of its own; single capitals
      // and words with further capitals stay.
      {"Higher-Dimensional Algebra V: 2-Groups", true, "Higher-dimensional algebra V: 2-groups"},
      {"On Self-Dual Codes of Type II", true, "On self-dual codes of type II"},
      {"The DNA-Binding Domain of Vitamin C", true, "The DNA-binding domain of vitamin C"},
      {"Non-{Euclidean} Spaces After {Jean-Paul Sartre}", true,
       "Non-" + nocase_open + "Euclidean</span> spaces after " + nocase_open +
           "Jean-Paul Sartre</span>"},
      {"Higher-Dimensional Algebra", false, "Higher-Dimensional Algebra"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latex_to_markup(c.latex, c.sentence_case), c.markup) << "row: " << c.latex;
  }
}

TEST(BibTexFields, TypesSubtitlesEprintsAndVariables) {
  struct Case {
    std::string text;
    std::function<std::string(const Entry&)> get;
    std::string expected;
  };
  auto genre = [](const Entry& e) { return e.genre.value_or(""); };
  auto title = [](const Entry& e) { return e.title.value_or(""); };
  auto url = [](const Entry& e) { return e.url.value_or(""); };
  auto variable = [](const char* name) {
    return [name](const Entry& e) {
      auto it = e.variables.find(name);
      return it == e.variables.end() ? std::string("-") : it->second;
    };
  };
  const std::vector<Case> cases = {
      {"@suppperiodical{a, title = {T}}",
       [](const Entry& e) { return std::string(e.kind == Kind::Article ? "article" : "other"); },
       "article"},
      {"@thesis{a, type = {phdthesis}}", genre, "PhD thesis"},
      {"@thesis{a, type = {mathesis}}", genre, "Master\u2019s thesis"},
      {"@report{a, type = {resreport}}", genre, "Research report"},
      {"@report{a, type = {Working paper}}", genre, "Working paper"},
      {"@phdthesis{a, title = {T}}", genre, "PhD thesis"},
      {"@mastersthesis{a, title = {T}}", genre, "Master\u2019s thesis"},
      {"@techreport{a, title = {T}}", genre, "Technical report"},
      {"@book{a, title = {Main Title}, subtitle = {A Subtitle}}", title, "Main title: A subtitle"},
      {"@book{a, title = {Titel}, subtitle = {Untertitel}, langid = {german}}", title,
       "Titel: Untertitel"},
      {"@misc{a, eprint = {1901.00001}, eprinttype = {arxiv}}", url,
       "https://arxiv.org/abs/1901.00001"},
      {"@misc{a, eprint = {1901.00001}, archiveprefix = {arXiv}}", url,
       "https://arxiv.org/abs/1901.00001"},
      {"@misc{a, eprint = {123}, eprinttype = {jstor}}", url, "https://www.jstor.org/stable/123"},
      {"@misc{a, eprint = {1}, eprinttype = {arxiv}, url = {https://own.org}}", url,
       "https://own.org"},
      {"@misc{a, eprint = {123}, eprinttype = {pubmed}}",
       [](const Entry& e) { return e.pmid.value_or(""); }, "123"},
      {"@book{a, shorttitle = {Short}}", variable("title-short"), "Short"},
      {"@book{a, pagetotal = {250}}", variable("number-of-pages"), "250"},
      {"@book{a, volumes = {3}}", variable("number-of-volumes"), "3"},
      {"@inproceedings{a, venue = {Oslo}, eventtitle = {Meeting}}", variable("event-place"),
       "Oslo"},
      {"@book{a, series = {Lecture Notes}, number = {12}}", variable("collection-number"), "12"},
      {"@book{a, series = {Lecture Notes}}", variable("collection-title"), "Lecture Notes"},
      {"@report{a, number = {TR-1}}",
       [](const Entry& e) {
         auto it = e.serial_numbers.find("number");
         return it == e.serial_numbers.end() ? std::string("-") : it->second;
       },
       "TR-1"},
      {"@book{a, date = {2001/2003}}",
       [](const Entry& e) {
         return std::to_string(e.date ? e.date->year : 0) + "/" +
                std::to_string(e.date_end ? e.date_end->year : 0);
       },
       "2001/2003"},
      {"@online{a, urldate = {2021-03-04}}",
       [](const Entry& e) {
         auto it = e.dates.find("accessed");
         return it == e.dates.end() ? std::string("-") : std::to_string(it->second[0].year);
       },
       "2021"},
      {"@inbook{a, bookauthor = {Doe, Jane}}",
       [](const Entry& e) {
         auto it = e.names.find("container-author");
         return it == e.names.end() ? std::string("-") : it->second[0].name;
       },
       "Doe"},
  };
  for (const auto& c : cases) {
    Parsed parsed = parse_bibtex(c.text);
    ASSERT_EQ(parsed.entries.size(), 1u) << "row: " << c.text;
    EXPECT_EQ(c.get(parsed.entries[0]), c.expected) << "row: " << c.text;
  }
}

}  // namespace
}  // namespace mirvel::citer::bibtex

namespace mirvel::citer::bibtex {
namespace {

// Many bad entries cost one pass over the text, not one per entry: twice
// the entries take about twice the time.
TEST(BibTexRead, ManyBadEntriesAreReadInLinearTime) {
  auto make = [](int k) {
    std::string text;
    for (int i = 0; i < 20000 * k; ++i) text += "@book{x" + std::to_string(i) + ", title = y}\n";
    return text;
  };
  work_count::expect_linear(make, [](const std::string& text) {
    Parsed parsed = parse_bibtex(text);
    EXPECT_TRUE(parsed.entries.empty());
    EXPECT_EQ(parsed.errors.size(), 100u);
  });
}

// The check for repeated fields and crossref inheritance look each field up
// once: an entry of twice the fields, repeats among them, inheriting from a
// parent of twice the fields costs about twice the work, not four times.
// Allocations are counted always, instructions where the system has a
// counter (a search that allocates nothing is seen only by the latter).
TEST(BibTexRead, ManyFieldsOfOneEntryAreReadInLinearWork) {
  auto make = [](int k) {
    std::string parent = "@book{p, title = {P}";
    std::string child = "@inbook{c, title = {C}, crossref = {p}";
    for (int i = 0; i < 3000 * k; ++i) {
      const std::string n = std::to_string(i);
      parent += ", pf" + n + " = {v}";
      child += ", cf" + n + " = {v}, cf" + n + " = {repeated}";
    }
    return parent + "}\n" + child + "}\n";
  };
  auto read = [](const std::string& text) {
    Parsed parsed = parse_bibtex(text);
    EXPECT_EQ(parsed.entries.size(), 2u);
    EXPECT_TRUE(parsed.errors.empty());
  };
  work_count::expect_linear(make, read, "an entry of many fields");
}

}  // namespace
}  // namespace mirvel::citer::bibtex
