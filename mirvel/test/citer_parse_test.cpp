#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast_build.hpp"
#include "mirvel/citer/parse.hpp"
#include "work_count.hpp"

namespace mirvel::citer::parse {
namespace {

using namespace ast_build;
using velmora::Citation;
using velmora::CitationMode;

constexpr auto NORMAL = CitationMode::NormalCitation;
constexpr auto SUPPRESS = CitationMode::SuppressAuthor;
constexpr auto IN_TEXT = CitationMode::AuthorInText;

Citation citation(std::string key, CitationMode mode, std::string prefix = "",
                  std::string suffix = "") {
  Citation c;
  c.citationId = std::move(key);
  c.citationMode = mode;
  if (!prefix.empty()) c.citationPrefix.push_back(str(std::move(prefix)));
  if (!suffix.empty()) c.citationSuffix.push_back(str(std::move(suffix)));
  return c;
}

Inline cite(std::vector<Citation> citations, std::string source) {
  return velmora::Cite{std::move(citations), {str(std::move(source))}};
}

struct SplitCase {
  std::string text;
  Inlines expected;
};

TEST(CiterSplit, FindsBracketedGroups) {
  const std::vector<SplitCase> cases = {
      {"[@doe99]", {cite({citation("doe99", NORMAL)}, "[@doe99]")}},
      {"[-@doe99, p. 33]",
       {cite({citation("doe99", SUPPRESS, "", ", p. 33")}, "[-@doe99, p. 33]")}},
      {"[see @doe99]", {cite({citation("doe99", NORMAL, "see ")}, "[see @doe99]")}},
      {"[@a;@b]", {cite({citation("a", NORMAL), citation("b", NORMAL)}, "[@a;@b]")}},
      {"[@a; @b]", {cite({citation("a", NORMAL), citation("b", NORMAL)}, "[@a; @b]")}},
      {"[@a ; @b]", {cite({citation("a", NORMAL, "", " "), citation("b", NORMAL)}, "[@a ; @b]")}},
      {"[@a; see also]", {cite({citation("a", NORMAL)}, "[@a; see also]")}},
      {"[ab@cd]", {cite({citation("cd", NORMAL, "ab")}, "[ab@cd]")}},
      {"[see -@doe99, p. 33; also @smith04, ch. 1]",
       {cite({citation("doe99", SUPPRESS, "see ", ", p. 33"),
              citation("smith04", NORMAL, "also ", ", ch. 1")},
             "[see -@doe99, p. 33; also @smith04, ch. 1]")}},
      {"[@a.b/c:d-e_f.]", {cite({citation("a.b/c:d-e_f.", NORMAL)}, "[@a.b/c:d-e_f.]")}},
      {"[@-x]", {cite({citation("-x", NORMAL)}, "[@-x]")}},
      {"a [@b] c", {str("a "), cite({citation("b", NORMAL)}, "[@b]"), str(" c")}},
      {"[x [@a] y]", {str("[x "), cite({citation("a", NORMAL)}, "[@a]"), str(" y]")}},
      {"[@a][@b]", {cite({citation("a", NORMAL)}, "[@a]"), cite({citation("b", NORMAL)}, "[@b]")}},
      {"x [no key] y", {str("x [no key] y")}},
      {"[@] [@ a]", {str("[@] [@ a]")}},
      {"[@a", {str("[@a")}},
      {"", {str("")}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_citations(c.text), c.expected) << "text: " << c.text;
  }
}

TEST(CiterSplit, FindsAuthorInTextCitations) {
  const std::vector<SplitCase> cases = {
      {"@doe99", {cite({citation("doe99", IN_TEXT)}, "@doe99")}},
      {"ab@cd", {str("ab@cd")}},
      {"a-@b x+@c y.@d z_@e 9@f", {str("a-@b x+@c y.@d z_@e 9@f")}},
      {"(@doe99)", {str("("), cite({citation("doe99", IN_TEXT)}, "@doe99"), str(")")}},
      {"é@doe", {str("é"), cite({citation("doe", IN_TEXT)}, "@doe")}},
      {"as @doe99.", {str("as "), cite({citation("doe99.", IN_TEXT)}, "@doe99.")}},
      {"@doe99 [p. 12]", {cite({citation("doe99", IN_TEXT, "", "p. 12")}, "@doe99 [p. 12]")}},
      {"@doe99[p. 12]", {cite({citation("doe99", IN_TEXT, "", "p. 12")}, "@doe99[p. 12]")}},
      {"@doe99\u00a0 [ x ]", {cite({citation("doe99", IN_TEXT, "", " x ")}, "@doe99\u00a0 [ x ]")}},
      {"@doe99 []", {cite({citation("doe99", IN_TEXT)}, "@doe99 []")}},
      {"@a [unclosed", {cite({citation("a", IN_TEXT)}, "@a"), str(" [unclosed")}},
      {"ab@cd [x] @e", {str("ab@cd [x] "), cite({citation("e", IN_TEXT)}, "@e")}},
      {"@-x @.y @", {str("@-x @.y @")}},
      {"@_a:b", {cite({citation("_a:b", IN_TEXT)}, "@_a:b")}},
      {"\xff@a\xc3 [\xe4]",
       {str("\xff"), cite({citation("a", IN_TEXT)}, "@a"), str("\xc3 [\xe4]")}},
      {"", {}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(split_bare_citations(c.text), c.expected) << "text: " << c.text;
  }
}

struct ProcessCase {
  std::string name;
  Inlines inlines;
  Inlines expected;
};

TEST(CiterProcess, RewritesRunsOfStrInPlace) {
  const std::vector<ProcessCase> cases = {
      {"groups first, then author-in-text outside them",
       {str("@doe99 [see @smith04]")},
       {cite({citation("doe99", IN_TEXT)}, "@doe99"), str(" "),
        cite({citation("smith04", NORMAL, "see ")}, "[see @smith04]")}},
      {"neighbouring Str joined",
       {str("[@"), str("doe]")},
       {cite({citation("doe", NORMAL)}, "[@doe]")}},
      {"emphasis splits a group",
       {str("[@a "), emph({str("and")}), str(" @b]")},
       {str("["), cite({citation("a", IN_TEXT)}, "@a"), str(" "), emph({str("and")}), str(" "),
        cite({citation("b", IN_TEXT)}, "@b"), str("]")}},
      {"empty Str leaves nothing", {str(""), space(), str("")}, {space()}},
      {"emphasis, strong, link and image texts",
       {emph({str("@a")}), strong({str("@b")}), hyperlink({str("@c")}, "u"),
        image({str("@d")}, "u")},
       {emph({cite({citation("a", IN_TEXT)}, "@a")}),
        strong({cite({citation("b", IN_TEXT)}, "@b")}),
        hyperlink({cite({citation("c", IN_TEXT)}, "@c")}, "u"),
        image({cite({citation("d", IN_TEXT)}, "@d")}, "u")}},
      {"note blocks",
       {note({para(Inlines{str("@a")})})},
       {note({para({cite({citation("a", IN_TEXT)}, "@a")})})}},
      {"other containers are not entered",
       {strike({str("@a")}), velmora::Superscript{{str("@a")}}, velmora::Subscript{{str("@a")}},
        velmora::SmallCaps{{str("@a")}},
        velmora::Quoted{velmora::QuoteType::SingleQuote, {str("@a")}},
        velmora::Span{{}, {str("@a")}}, velmora::Cite{{}, {str("@a")}}},
       {strike({str("@a")}), velmora::Superscript{{str("@a")}}, velmora::Subscript{{str("@a")}},
        velmora::SmallCaps{{str("@a")}},
        velmora::Quoted{velmora::QuoteType::SingleQuote, {str("@a")}},
        velmora::Span{{}, {str("@a")}}, velmora::Cite{{}, {str("@a")}}}},
      {"code and math end a run",
       {str("[@a"), code("]"), str("@b"), math("x")},
       {str("["), cite({citation("a", IN_TEXT)}, "@a"), code("]"),
        cite({citation("b", IN_TEXT)}, "@b"), math("x")}},
  };
  for (const ProcessCase& c : cases) {
    Inlines inlines = c.inlines;
    process_citation_inlines(inlines);
    EXPECT_EQ(inlines, c.expected) << "case: " << c.name;
  }
}

TEST(CiterProcess, SearchesTheBlocksThatHoldRunningText) {
  const Inline found = cite({citation("a", IN_TEXT)}, "@a");
  const auto text = [] { return Inlines{str("@a")}; };
  Blocks blocks = {
      para(text()),
      plain(text()),
      header(1, text()),
      quote({para(text())}),
      bullets({{para(text())}}),
      ordered(1, {{para(text())}}),
      velmora::Table{text(), {}, {}, {{plain(text())}}, {{{plain(text())}}}},
      velmora::Div{{}, {para(text())}},
      velmora::LineBlock{{text()}},
      velmora::DefinitionList{{{text(), {{para(text())}}}}},
  };
  process_citations(blocks);
  const Blocks expected = {
      para({found}),
      plain({found}),
      header(1, {found}),
      quote({para({found})}),
      bullets({{para({found})}}),
      ordered(1, {{para({found})}}),
      velmora::Table{text(), {}, {}, {{plain({found})}}, {{{plain({found})}}}},
      velmora::Div{{}, {para(text())}},
      velmora::LineBlock{{text()}},
      velmora::DefinitionList{{{text(), {{para(text())}}}}},
  };
  EXPECT_EQ(blocks, expected);
}

TEST(CiterCollect, ReferencesEveryCiteInDocumentOrder) {
  Blocks blocks = {
      para({cite({citation("a", NORMAL)}, "[@a]"),
            note({para({cite({citation("b", NORMAL)}, "[@b]")})}),
            emph({cite({citation("c", NORMAL), citation("d", NORMAL)}, "[@c; @d]")})}),
      velmora::Div{{}, {para({cite({citation("hidden", NORMAL)}, "[@hidden]")})}},
      velmora::Table{{},
                     {},
                     {},
                     {{plain({cite({citation("e", NORMAL)}, "[@e]")})}},
                     {{{plain({cite({citation("f", NORMAL)}, "[@f]")})}}}},
  };
  std::vector<CitationRefs> collected;
  collect_from_blocks(blocks, collected);
  std::vector<std::vector<std::string>> keys;
  for (const CitationRefs& refs : collected) {
    auto& entry = keys.emplace_back();
    for (const Citation& c : refs) entry.push_back(c.citationId);
  }
  const std::vector<std::vector<std::string>> expected = {{"a"}, {"b"}, {"c", "d"}, {"e"}, {"f"}};
  EXPECT_EQ(keys, expected);
  const auto& first_cite = std::get<velmora::Cite>(std::get<velmora::Para>(blocks[0]).content[0]);
  EXPECT_EQ(&collected[0][0].get(), &first_cite.citations->front());
}

TEST(CiterFormat, WritesCitationSyntax) {
  Citation in_text_spaces = citation("key", IN_TEXT);
  in_text_spaces.citationSuffix = {space()};
  Citation mixed_prefix = citation("k", NORMAL);
  mixed_prefix.citationPrefix = {str("see"), space(), emph({str("x")}), soft_break(), str("also ")};
  const std::vector<std::pair<std::vector<Citation>, std::string>> cases = {
      {{citation("key", NORMAL)}, "[@key]"},
      {{}, "[]"},
      {{citation("doe99", IN_TEXT)}, "@doe99"},
      {{citation("doe99", IN_TEXT, "ignored", " p. 33 ")}, "@doe99 [p. 33]"},
      {{in_text_spaces}, "@key []"},
      {{citation("doe99", SUPPRESS, "see ", ", p. 33"), citation("smith04", NORMAL, "also ")},
       "[see -@doe99, p. 33; also @smith04]"},
      {{citation("a", IN_TEXT), citation("b", IN_TEXT)}, "[@a; @b]"},
      {{mixed_prefix}, "[see also @k]"},
  };
  for (const auto& [citations, expected] : cases) {
    EXPECT_EQ(format_cite(citations), expected) << "expected: " << expected;
    const CitationRefs refs(citations.begin(), citations.end());
    EXPECT_EQ(format_cite(refs), expected) << "references, expected: " << expected;
  }
}

// The text of an inline list with every Cite written back as citation syntax.
std::string written_back(const Inlines& inlines) {
  std::string text;
  for (const Inline& element : inlines) {
    if (const auto* s = std::get_if<velmora::Str>(&element)) text += s->text;
    if (const auto* c = std::get_if<velmora::Cite>(&element)) text += format_cite(*c->citations);
  }
  return text;
}

TEST(CiterFormat, WritesBackWhatWasRead) {
  const std::vector<std::string> texts = {
      "[see -@doe99, p. 33; also @smith04]",
      "@doe99 [p. 33]",
      "as @doe99. says [@a ; @b] and (@c, [-@d])",
      "mail ab@cd.org [x] [@e; no key]",
  };
  for (const std::string& text : texts) {
    Inlines inlines = {str(text)};
    process_citation_inlines(inlines);
    EXPECT_EQ(written_back(inlines), text.ends_with("no key]") ? "mail ab@cd.org [x] [@e]" : text)
        << "text: " << text;
  }
}

// Formatting normalises a few spellings once; the normalised text reads back
// to the same citations and is written unchanged from then on.
TEST(CiterFormat, NormalisedSpellingsAreStable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"[@a;@b]", "[@a; @b]"},
      {"@doe99[p. 12]", "@doe99 [p. 12]"},
      {"@doe99 [ p. 12 ]", "@doe99 [p. 12]"},
      {"[  @a]", "[@a]"},
  };
  for (const auto& [text, normalised] : cases) {
    Inlines first = {str(text)};
    process_citation_inlines(first);
    EXPECT_EQ(written_back(first), normalised) << "text: " << text;
    Inlines second = {str(normalised)};
    process_citation_inlines(second);
    EXPECT_EQ(written_back(second), normalised) << "text: " << text;
  }
}

// Texts of k units (k is 1 or 2) that a backtracking scanner would take
// quadratic time over.
std::string unclosed_group(std::size_t k) {
  std::string text = "[";
  for (std::size_t i = 0; i < 166'666 * k; ++i) text += "@a ";
  return text + "x[]";  // a "]" later on makes a backtracking matcher try every "@"
}

std::string unclosed_suffixes(std::size_t k) {
  std::string text;
  while (text.size() < 500'000 * k) text += "x @a [";
  return text;
}

std::string brackets(std::size_t k) {
  return std::string(250'000 * k, '[') + std::string(250'000 * k, ']');
}

// Whether scanning each text takes time linear in its size.
void check_linear(std::initializer_list<std::string (*)(std::size_t)> texts) {
  for (auto make : texts) {
    work_count::expect_linear(
        make,
        [](const std::string& text) {
          Inlines inlines = {str(text)};
          process_citation_inlines(inlines);
        },
        make(1).substr(0, 10));
  }
}

TEST(CiterBadInput, ScansManyKeysInLinearTime) {
  const struct {
    const char* name;
    std::string (*make)(std::size_t);
  } texts[] = {{"unclosed group", unclosed_group}, {"unclosed suffixes", unclosed_suffixes}};
  for (const auto& [name, make] : texts) {
    work_count::expect_linear(
        make,
        [](const std::string& text) {
          Inlines inlines = {str(text)};
          process_citation_inlines(inlines);
        },
        name);
  }
}

TEST(CiterBadInput, ScansHostileTextInLinearTime) {
  check_linear({brackets});
  Inlines group = {str(unclosed_group(2))};
  process_citation_inlines(group);
  Inlines suffixes = {str(unclosed_suffixes(2))};
  process_citation_inlines(suffixes);
  Inlines nested = {str(brackets(2))};
  process_citation_inlines(nested);
  // "[", then a Cite and a Str " " (the last one " x[]") per "@a ".
  EXPECT_EQ(group.size(), 1 + 2 * 333'332u);
  // "x ", then a Cite and a Str " [x " (the last one " [") per "@a [x ".
  EXPECT_EQ(suffixes.size(), 1 + 2 * (unclosed_suffixes(2).size() / 6));
  EXPECT_EQ(nested, (Inlines{str(brackets(2))}));
}

TEST(CiterBadInput, ProcessesNestingOf500Levels) {
  Block quoted = para(Inlines{str("@q")});
  Inline emphasised = str("@e");
  Inline noted = str("@n");
  for (int i = 0; i < 500; ++i) {
    quoted = quote(only(std::move(quoted)));
    emphasised = emph(only(std::move(emphasised)));
    noted = note(only(para(only(std::move(noted)))));
  }
  Inlines last = only(std::move(emphasised));
  last.push_back(std::move(noted));
  Blocks blocks = only(std::move(quoted));
  blocks.push_back(para(std::move(last)));
  process_citations(blocks);
  std::vector<CitationRefs> collected;
  collect_from_blocks(blocks, collected);
  ASSERT_EQ(collected.size(), 3u);
  EXPECT_EQ(collected[0][0].get().citationId, "q");
  EXPECT_EQ(collected[1][0].get().citationId, "e");
  EXPECT_EQ(collected[2][0].get().citationId, "n");
}

}  // namespace
}  // namespace mirvel::citer::parse
