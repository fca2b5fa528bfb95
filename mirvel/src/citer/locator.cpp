#include "mirvel/citer/locator.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "mirvel/citer/archive.hpp"
#include "mirvel/citer/style.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::citer::locator {
namespace {

// The locator terms of CSL: the kinds of place a citation can point to.
constexpr std::string_view LOCATOR_TERMS[] = {"act",       "appendix",      "article-locator",
                                              "book",      "canon",         "chapter",
                                              "column",    "elocation",     "equation",
                                              "figure",    "folio",         "issue",
                                              "line",      "note",          "opus",
                                              "page",      "paragraph",     "part",
                                              "rule",      "scene",         "section",
                                              "sub-verbo", "supplement",    "table",
                                              "timestamp", "title-locator", "verse",
                                              "volume"};

bool is_locator_term(std::string_view name) {
  return std::find(std::begin(LOCATOR_TERMS), std::end(LOCATOR_TERMS), name) !=
         std::end(LOCATOR_TERMS);
}

// Every spelling of a locator term in the English locale -> the term, the
// longest spelling first so that "pp." is tried before "p.".
std::vector<std::pair<std::string, std::string>> read_spellings() {
  std::vector<std::pair<std::string, std::string>> out;
  auto text = archive::find_locale("en-US");
  if (!text) return out;
  style::Node root = style::parse_xml(*text);
  const style::Node* terms = root.child("terms");
  if (!terms) return out;
  for (const auto& term : terms->children) {
    std::string name = term.attr_or("name", "");
    if (term.name != "term" || !is_locator_term(name)) continue;
    auto add = [&](const std::string& spelling) {
      if (!spelling.empty()) out.emplace_back(unicode_text::ascii_lower_case(spelling), name);
    };
    add(term.text);
    for (const auto& form : term.children) add(form.text);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return out;
}

const std::vector<std::pair<std::string, std::string>>& spellings() {
  static const auto table = read_spellings();
  return table;
}

using velmora::ascii_lower;
using velmora::is_ascii_alnum;
using velmora::is_ascii_digit;

bool is_roman(char c) {
  c = ascii_lower(c);
  return c == 'i' || c == 'v' || c == 'x' || c == 'l' || c == 'c' || c == 'd' || c == 'm';
}

// The length of one place at `at`: digits with letters around them
// ("12", "12a", "S3"), or, when `roman` is allowed, a roman numeral.
std::size_t place_length(std::string_view text, std::size_t at, bool roman) {
  std::size_t i = at;
  while (i < text.size() && is_ascii_alnum(text[i])) ++i;
  std::string_view word = text.substr(at, i - at);
  if (word.empty()) return 0;
  if (std::any_of(word.begin(), word.end(), is_ascii_digit)) return word.size();
  if (roman && std::all_of(word.begin(), word.end(), is_roman)) return word.size();
  return 0;
}

// The length of a range or list separator between places at `at` ("-",
// "–", "--", ", ", "&"), spaces around it included; 0 when none.
std::size_t separator_length(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t mark = i;
  if (text.substr(i, 3) == "\xE2\x80\x93") {
    i += 3;
  } else if (i < text.size() && (text[i] == '-' || text[i] == ',' || text[i] == '&')) {
    while (i < text.size() && text[i] == '-') ++i;
    if (i == mark) ++i;
  }
  if (i == mark) return 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i - at;
}

// The length of the places at `at`: places joined by separators.
std::size_t places_length(std::string_view text, std::size_t at, bool roman) {
  std::size_t n = place_length(text, at, roman);
  if (n == 0) return 0;
  std::size_t end = at + n;
  while (true) {
    std::size_t s = separator_length(text, end);
    if (s == 0) break;
    std::size_t next = place_length(text, end + s, roman);
    if (next == 0) break;
    end += s + next;
  }
  return end - at;
}

// The label spelled at `at`, with its length; a spelling that ends in a
// letter must not run on into a word.
std::pair<std::string, std::size_t> label_at(std::string_view text, std::size_t at) {
  for (const auto& [spelling, term] : spellings()) {
    if (text.size() - at < spelling.size()) continue;
    if (unicode_text::ascii_lower_case(text.substr(at, spelling.size())) != spelling) continue;
    std::size_t end = at + spelling.size();
    if (is_ascii_alnum(spelling.back()) && end < text.size() && is_ascii_alnum(text[end])) continue;
    return {term, spelling.size()};
  }
  return {"", 0};
}

}  // namespace

Locator parse_locator(std::string_view suffix) {
  Locator none{"", "", std::string(suffix)};
  std::size_t i = 0;
  while (i < suffix.size() && suffix[i] == ' ') ++i;
  if (i < suffix.size() && suffix[i] == ',') ++i;
  while (i < suffix.size() && suffix[i] == ' ') ++i;
  auto [label, length] = label_at(suffix, i);
  std::size_t at = i + length;
  while (length > 0 && at < suffix.size() && suffix[at] == ' ') ++at;
  std::size_t n = places_length(suffix, at, length > 0);
  if (n == 0) return none;
  Locator out;
  out.label = length > 0 ? label : "page";
  out.locator = std::string(suffix.substr(at, n));
  out.suffix = std::string(suffix.substr(at + n));
  return out;
}

}  // namespace mirvel::citer::locator
