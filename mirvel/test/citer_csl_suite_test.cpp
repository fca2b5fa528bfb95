// Runs every fixture of the CSL project's processor test suite (read from the
// shared corpus; skipped when it is absent) and compares the outcome with the
// committed list of fixtures known to fail, test/data/csl_expected_failures.txt
// ("category name reason" per line: why the fixture fails). The test fails when an unlisted fixture
// fails or a listed one passes. To rewrite the list after reviewing the change:
//   MIRVEL_CSL_WRITE_FAILURES=mirvel/test/data/csl_expected_failures.txt
//     build/mirvel/mirvel_tests --gtest_filter='CslSuite.*'
// (one command line).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "citer_html.hpp"
#include "mirvel/citer/processor.hpp"
#include "shared_corpus.hpp"
#include "velmora/json.hpp"

namespace mirvel::citer {
namespace {

namespace fs = std::filesystem;
namespace json = velmora::json;
using processor::CitationRequest;
using processor::CiteForm;
using processor::CiteItem;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The sections of a fixture: ">>==== NAME ====>>" ... "<<==== NAME ====<<".
std::map<std::string, std::string> sections_of(const std::string& text) {
  std::map<std::string, std::string> sections;
  // Some fixtures begin with a byte-order mark.
  std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string line;
  std::string current;
  std::string body;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto is_marker = [&](const char* open) {
      return line.rfind(open, 0) == 0 && line.find("==") != std::string::npos && line.size() > 4 &&
             line.compare(line.size() - 2, 2, open) == 0;
    };
    if (current.empty() && is_marker(">>")) {
      std::string name = line.substr(2, line.size() - 4);
      name.erase(0, name.find_first_not_of("= "));
      name.erase(name.find_last_not_of("= ") + 1);
      current = name;
      body.clear();
    } else if (!current.empty() && is_marker("<<")) {
      if (!body.empty() && body.back() == '\n') body.pop_back();
      sections[current] = body;
      current.clear();
    } else if (!current.empty()) {
      body += line + "\n";
    }
  }
  return sections;
}

std::string text_of(const json::Value& v) {
  if (auto s = v.get_if<std::string>()) return *s;
  if (v.kind() == json::Value::Kind::Null) return "";
  return json::write_compact(v);
}

int int_of(const json::Value& v) {
  if (auto s = v.get_if<std::string>()) return std::atoi(s->c_str());
  if (auto u = v.get_if<std::uint64_t>()) return static_cast<int>(*u);
  if (auto n = v.get_if<std::int64_t>()) return static_cast<int>(*n);
  if (auto d = v.get_if<double>()) return static_cast<int>(*d);
  return 0;
}

item::DateValue date_of(const json::Value& v) {
  item::DateValue date;
  if (auto parts = v.find("date-parts"); parts && parts->get_if<json::Array>()) {
    for (const auto& one : *parts->get_if<json::Array>()) {
      const auto* list = one.get_if<json::Array>();
      if (!list || list->empty()) continue;
      item::DateParts d;
      d.year = int_of((*list)[0]);
      d.has_year = d.year != 0;
      if (list->size() > 1) d.month = int_of((*list)[1]);
      if (list->size() > 2) d.day = int_of((*list)[2]);
      // Months 13 to 24 are the seasons (spring, summer, autumn, winter,
      // twice over); other months outside 1 to 12 are no month.
      if (d.month > 12 && d.month <= 24) {
        d.season = (d.month - 13) % 4 + 1;
        d.month = 0;
      } else if (d.month < 0 || d.month > 12) {
        d.month = 0;
      }
      if (d.day < 0 || d.day > 31) d.day = 0;
      date.parts.push_back(d);
    }
  }
  if (auto season = v.find("season"); season && !date.parts.empty())
    date.parts[0].season = int_of(*season);
  if (auto literal = v.find("literal")) date.literal = text_of(*literal);
  if (auto raw = v.find("raw"); raw && date.parts.empty()) {
    if (auto d = entry::parse_date_text(text_of(*raw))) {
      item::DateParts p;
      p.year = d->year;
      p.has_year = true;
      p.month = d->month ? *d->month + 1 : 0;
      p.day = d->day ? *d->day + 1 : 0;
      date.parts.push_back(p);
    } else {
      date.literal = text_of(*raw);
    }
  }
  if (auto circa = v.find("circa"))
    date.circa = text_of(*circa) != "" && text_of(*circa) != "false";
  return date;
}

bool starts_lower(const std::string& word) {
  return !word.empty() && std::islower(static_cast<unsigned char>(word[0]));
}

// The fixtures' names follow the suite's input conventions: a family name in
// double quotes is kept whole; otherwise lower-case words before the family
// name are its particle ("van Gogh", "d'Aubignac", "al-One"), lower-case words
// after the given name a dropping particle ("Alexander von"), and ", III" or
// ",! Jr." after the given name a suffix.
void parse_name_parts(item::Name& n) {
  if (n.family.size() >= 2 && n.family.front() == '"' && n.family.back() == '"') {
    n.family = n.family.substr(1, n.family.size() - 2);
    return;
  }
  if (n.non_dropping_particle.empty() && starts_lower(n.family)) {
    std::size_t end = 0;
    std::size_t i = 0;
    while (i < n.family.size()) {
      std::size_t word_end = n.family.find_first_of(" '-", i);
      if (word_end == std::string::npos || !starts_lower(n.family.substr(i))) break;
      bool glued = n.family[word_end] != ' ';
      end = glued ? word_end + 1 : word_end;
      i = word_end + 1;
      if (glued) break;
    }
    if (end > 0 && end < n.family.size()) {
      std::string particle = n.family.substr(0, end);
      while (!particle.empty() && particle.back() == ' ') particle.pop_back();
      n.non_dropping_particle = particle;
      n.family = n.family.substr(n.family.find_first_not_of(' ', end));
    }
  }
  if (auto comma = n.given.find(','); comma != std::string::npos) {
    std::string rest = n.given.substr(comma + 1);
    n.given = n.given.substr(0, comma);
    if (!rest.empty() && rest[0] == '!') {
      n.comma_suffix = true;
      rest.erase(0, 1);
    }
    rest.erase(0, rest.find_first_not_of(' '));
    // ", abbé d'" after a given name: a dropping particle, not a suffix.
    if (starts_lower(rest)) {
      n.dropping_particle = rest;
    } else if (n.suffix.empty()) {
      n.suffix = rest;
    }
  }
  if (n.dropping_particle.empty()) {
    std::size_t space = n.given.find_last_of(' ');
    if (space != std::string::npos && starts_lower(n.given.substr(space + 1))) {
      n.dropping_particle = n.given.substr(space + 1);
      n.given.erase(space);
    }
  }
}

item::Name name_of(const json::Value& v) {
  item::Name n;
  auto get = [&](const char* key) {
    auto f = v.find(key);
    return f ? text_of(*f) : std::string();
  };
  n.family = get("family");
  n.given = get("given");
  n.literal = get("literal");
  n.non_dropping_particle = get("non-dropping-particle");
  n.dropping_particle = get("dropping-particle");
  n.suffix = get("suffix");
  n.comma_suffix = get("comma-suffix") == "true";
  n.static_ordering = get("static-ordering") == "true";
  parse_name_parts(n);
  if (n.family.empty() && n.given.empty() && n.literal.empty()) n.literal = get("family");
  if (!n.family.empty() && n.given.empty() && n.non_dropping_particle.empty() && n.suffix.empty() &&
      n.dropping_particle.empty() && v.find("isInstitution")) {
    n.literal = n.family;
    n.family.clear();
  }
  return n;
}

// A CSL JSON item as the processor reads it: every variable, as given.
item::Item item_of(const json::Value& v) {
  item::Item it;
  for (const auto& member : *v.get_if<json::Object>()) {
    const std::string& key = member.name;
    const json::Value& value = member.value;
    if (key == "id") {
      it.id = text_of(value);
    } else if (key == "type") {
      it.type = text_of(value);
    } else if (auto list = value.get_if<json::Array>()) {
      auto& names = it.names[key];
      for (const auto& n : *list) {
        if (n.get_if<json::Object>()) names.push_back(name_of(n));
      }
    } else if (value.get_if<json::Object>()) {
      it.dates[key] = date_of(value);
    } else if (value.kind() != json::Value::Kind::Null) {
      it.variables[key] = text_of(value);
    }
  }
  return it;
}

CiteItem cite_of(const json::Value& v, const std::map<std::string, const item::Item*>& items) {
  CiteItem c;
  auto get = [&](const char* key) {
    auto f = v.find(key);
    return f ? text_of(*f) : std::string();
  };
  auto it = items.find(get("id"));
  c.item = it == items.end() ? nullptr : it->second;
  c.locator = get("locator");
  c.label = get("label");
  c.prefix = get("prefix");
  c.suffix = get("suffix");
  if (get("suppress-author") == "true") c.form = CiteForm::SuppressAuthor;
  if (get("author-only") == "true") c.form = CiteForm::AuthorOnly;
  return c;
}

// Lines trimmed and joined: the suite's layout of nested divs varies.
std::string normalized(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::string out;
  while (std::getline(in, line)) {
    std::size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos) continue;
    std::size_t b = line.find_last_not_of(" \t\r");
    std::string trimmed = line.substr(a, b - a + 1);
    if (trimmed.rfind("..[", 0) == 0 || trimmed.rfind(">>[", 0) == 0) {
      trimmed = trimmed.substr(trimmed.find(']') + 1);
      trimmed.erase(0, trimmed.find_first_not_of(' '));
      if (!out.empty()) out += "\n";
    } else if (!out.empty() && out.back() != '>' && trimmed[0] != '<') {
      out += "\n";
    }
    out += trimmed;
  }
  return out;
}

std::optional<std::string> locale_file(std::string_view language) {
  fs::path dir = "/usr/share/citation-style-language/locales";
  std::string lang(language);
  for (const std::string& name : {lang, lang.substr(0, lang.find('-'))}) {
    fs::path p = dir / ("locales-" + name + ".xml");
    if (fs::is_regular_file(p)) return file_text(p);
  }
  // A bare language: the first locale file of that language.
  if (fs::is_directory(dir)) {
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string f = e.path().filename().string();
      if (f.rfind("locales-" + lang + "-", 0) == 0) return file_text(e.path());
    }
  }
  return std::nullopt;
}

// The rendered output of one fixture, in the suite's form.
std::string run_fixture(const std::map<std::string, std::string>& s) {
  style::Style style = style::parse_style(s.at("CSL"));
  json::Value input = json::parse(s.at("INPUT"));
  std::vector<item::Item> items;
  for (const auto& v : *input.get_if<json::Array>()) items.push_back(item_of(v));
  std::map<std::string, const item::Item*> by_id;
  // An item given twice under one id is the later one, in the earlier's place.
  std::vector<const item::Item*> unique;
  for (const auto& it : items) {
    auto [at, fresh] = by_id.emplace(it.id, &it);
    if (fresh) {
      unique.push_back(&it);
    } else {
      *std::find(unique.begin(), unique.end(), at->second) = &it;
      at->second = &it;
    }
  }
  std::vector<CitationRequest> requests;
  if (auto ci = s.find("CITATION-ITEMS"); ci != s.end()) {
    json::Value all = json::parse(ci->second);
    for (const auto& c : *all.get_if<json::Array>()) {
      CitationRequest r;
      for (const auto& one : *c.get_if<json::Array>()) r.items.push_back(cite_of(one, by_id));
      requests.push_back(std::move(r));
    }
  } else if (auto cs = s.find("CITATIONS"); cs != s.end()) {
    // Each step inserts or replaces one citation; the citations before and
    // after it, by id, give the document's order after the step. The
    // outcome is the document after the last step.
    // The note numbers are those of the last step: each citation's own,
    // and the ones its lists give the citations around it.
    json::Value all = json::parse(cs->second);
    std::map<std::string, CitationRequest> by_citation_id;
    std::vector<std::pair<std::string, int>> document;
    for (const auto& step : *all.get_if<json::Array>()) {
      const auto& parts = *step.get_if<json::Array>();
      const auto& citation = parts[0];
      std::string id = text_of(*citation.find("citationID"));
      CitationRequest r;
      for (const auto& one : *citation.find("citationItems")->get_if<json::Array>()) {
        r.items.push_back(cite_of(one, by_id));
      }
      int note = 0;
      if (auto properties = citation.find("properties")) {
        if (auto n = properties->find("noteIndex")) note = int_of(*n);
      }
      by_citation_id[id] = std::move(r);
      document.clear();
      auto add_ids = [&](const json::Value& list) {
        for (const auto& pair : *list.get_if<json::Array>()) {
          const auto& both = *pair.get_if<json::Array>();
          document.emplace_back(text_of(both[0]), both.size() > 1 ? int_of(both[1]) : 0);
        }
      };
      add_ids(parts[1]);
      document.emplace_back(id, note);
      add_ids(parts[2]);
    }
    for (const auto& [id, note] : document) {
      requests.push_back(by_citation_id.at(id));
      requests.back().note_number = note;
    }
  } else {
    CitationRequest r;
    for (const auto* it : unique) r.items.push_back(CiteItem{it, "", "", "", "", CiteForm::Normal});
    requests.push_back(std::move(r));
  }
  for (const auto& r : requests) {
    for (const auto& c : r.items) {
      if (!c.item) throw std::runtime_error("unknown item");
    }
  }
  std::vector<const item::Item*> bib_items;
  bool cited = s.count("CITATION-ITEMS") || s.count("CITATIONS");
  std::set<const item::Item*> seen;
  if (cited) {
    for (const auto& r : requests) {
      for (const auto& c : r.items) {
        if (seen.insert(c.item).second) bib_items.push_back(c.item);
      }
    }
  } else {
    bib_items = unique;
  }
  auto rendered = processor::render(style, locale_file, requests, bib_items);
  std::string mode = s.at("MODE");
  std::string out;
  if (mode == "citation") {
    // After citations inserted one by one, the suite numbers each line.
    bool numbered = s.count("CITATIONS") > 0;
    for (std::size_t i = 0; i < rendered.citations.size(); ++i) {
      if (!out.empty()) out += "\n";
      if (numbered) out += "..[" + std::to_string(i) + "] ";
      out += citer_html::html_of(rendered.citations[i]);
    }
    return out;
  }
  if (mode == "bibliography") {
    out = "<div class=\"csl-bib-body\">";
    if (rendered.bibliography) {
      for (const auto& e : rendered.bibliography->items) {
        out += "<div class=\"csl-entry\">";
        if (e.first_field) {
          out += "<div class=\"csl-left-margin\">" + citer_html::html_of(*e.first_field) + "</div>";
          out += "<div class=\"csl-right-inline\">" + citer_html::html_of(e.content) + "</div>";
        } else {
          out += citer_html::html_of(e.content);
        }
        out += "</div>";
      }
    }
    return out + "</div>";
  }
  throw std::runtime_error("mode " + mode);
}

TEST(CslSuite, EveryFixtureMatchesTheExpectedFailures) {
  auto folder = mirvel::test::shared_corpus("csl-tests");
  if (!folder) GTEST_SKIP() << "the shared corpus folder csl-tests is absent";
  // Each line: category, name, then why the fixture fails.
  std::set<std::string> expected;
  std::map<std::string, std::string> reasons;
  {
    std::ifstream in(fs::path(MIRVEL_TEST_DATA) / "csl_expected_failures.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string category, name, reason;
      if (!(words >> category >> name)) continue;
      std::getline(words >> std::ws, reason);
      expected.insert(name);
      if (!reason.empty()) reasons[name] = reason;
    }
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(*folder)) {
    if (e.path().extension() == ".txt") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  std::map<std::string, std::pair<int, int>> per_category;  // passed, total
  std::vector<std::string> failures;
  std::vector<std::string> surprises;
  for (const auto& path : files) {
    std::string name = path.stem().string();
    std::string category = name.substr(0, name.find('_'));
    bool passed = false;
    std::string got;
    auto sections = sections_of(file_text(path));
    try {
      got = run_fixture(sections);
      passed = normalized(got) == normalized(sections.at("RESULT"));
    } catch (const std::exception& e) {
      got = std::string("exception: ") + e.what();
    }
    auto& counts = per_category[category];
    ++counts.second;
    if (passed) ++counts.first;
    if (!passed) failures.push_back(category + " " + name);
    if (passed == static_cast<bool>(expected.count(name))) {
      surprises.push_back(name + (passed
                                      ? ": passes now"
                                      : ": fails\n  expected: " + normalized(sections["RESULT"]) +
                                            "\n  got:      " + normalized(got)));
    }
  }
  int passed = 0;
  int total = 0;
  std::ostringstream report;
  for (const auto& [category, counts] : per_category) {
    report << category << " " << counts.first << "/" << counts.second << "\n";
    passed += counts.first;
    total += counts.second;
  }
  report << "all " << passed << "/" << total << "\n";
  std::cout << report.str();
  if (const char* out = std::getenv("MIRVEL_CSL_WRITE_FAILURES")) {
    std::ofstream f(out);
    for (const auto& line : failures) {
      auto reason = reasons.find(line.substr(line.find(' ') + 1));
      f << line << (reason == reasons.end() ? "" : " " + reason->second) << "\n";
    }
    return;
  }
  for (const auto& s : surprises) ADD_FAILURE() << s;
}

}  // namespace
}  // namespace mirvel::citer
