#include "mirvel/citer/bibtex.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::citer::bibtex {
namespace {

using entry::Entry;
using entry::Kind;
using entry::Person;

// Braces nested deeper than this fail the entry: no real value comes close.
constexpr int MAX_BRACE_DEPTH = 500;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_name_char(char c) {
  return !is_space(c) && c != '{' && c != '}' && c != '(' && c != ')' && c != ',' && c != '=' &&
         c != '"' && c != '#' && c != '%' && c != '\'';
}

std::string collapse_spaces(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (is_space(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

struct Failed {
  BibError error;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// An entry as written: its type, key and fields, before inheritance.
struct RawEntry {
  std::string type;
  std::string key;
  Fields fields;
  std::size_t line = 0;
};

const std::string* find_field(const Fields& fields, std::string_view name) {
  for (const auto& [field, value] : fields) {
    if (field == name) return &value;
  }
  return nullptr;
}

Entry make_entry(const std::string& type, const std::string& key, const Fields& raw);

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* const names[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    for (int i = 0; i < 12; ++i) strings_[months[i]] = names[i];
  }

  Parsed read() {
    while (skip_to_entry()) {
      std::size_t start = pos_ - 1;
      std::size_t entry_line = line();
      try {
        if (auto raw = read_entry()) {
          check_rest_of_entry(raw->key);
          raw_.push_back(std::move(*raw));
        }
      } catch (const Failed& failed) {
        warn(failed.error.line, failed.error.message + "; the entry at line " +
                                    std::to_string(entry_line) + " is skipped");
        pos_ = next_entry_start(start);
      }
    }
    return Parsed{make_entries(), std::move(errors_)};
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::map<std::string, std::string> strings_;
  std::vector<RawEntry> raw_;
  std::size_t counted_to_ = 0;     // the position up to which lines were counted
  std::size_t counted_lines_ = 1;  // the line at that position
  std::unordered_map<std::string, std::size_t> by_key_;  // lower-case key -> first entry
  std::vector<BibError> errors_;

  // Past this many warnings the rest are not kept: the text is still read.
  static constexpr std::size_t MAX_ERRORS = 100;

  void warn(std::size_t line, std::string message) {
    if (errors_.size() < MAX_ERRORS) errors_.push_back(BibError{line, std::move(message)});
  }

  // The next "@" that begins a line (after blanks) past `from`, or the end.
  std::size_t next_entry_start(std::size_t from) const {
    for (std::size_t at = text_.find('\n', from); at != std::string_view::npos;
         at = text_.find('\n', at + 1)) {
      std::size_t i = at + 1;
      while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
      if (i < text_.size() && text_[i] == '@') return i;
    }
    return text_.size();
  }

  // Between an entry and the next one only comments may stand: a `}` there
  // closed the entry early, and the fields after it would be lost.
  void check_rest_of_entry(const std::string& key) {
    std::size_t end = next_entry_start(pos_);
    for (std::size_t i = pos_; i < end; ++i) {
      if (text_[i] == '%') {
        while (i < end && text_[i] != '\n') ++i;
      } else if (text_[i] == '}') {
        pos_ = i;
        fail("stray `}` after entry " + key);
      }
    }
  }

  std::vector<Entry> make_entries();
  std::optional<Fields> inherited(std::size_t index, int depth, std::vector<std::size_t>& chain);

  // The line of the current position, counted on from the last position
  // asked for, so that the lines of many errors cost one pass over the text.
  std::size_t line() {
    std::size_t to = std::min(pos_, text_.size());
    if (to < counted_to_) {
      counted_to_ = 0;
      counted_lines_ = 1;
    }
    counted_lines_ +=
        static_cast<std::size_t>(std::count(text_.begin() + static_cast<long>(counted_to_),
                                            text_.begin() + static_cast<long>(to), '\n'));
    counted_to_ = to;
    return counted_lines_;
  }

  [[noreturn]] void fail(std::string message) {
    throw Failed{BibError{line(), std::move(message)}};
  }

  bool skip_to_entry() {
    std::size_t at = text_.find('@', pos_);
    if (at == std::string_view::npos) return false;
    pos_ = at + 1;
    return true;
  }

  void skip_space() {
    while (pos_ < text_.size()) {
      if (is_space(text_[pos_])) {
        ++pos_;
      } else if (text_[pos_] == '%') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  char peek() {
    skip_space();
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected `") + c + "`");
    ++pos_;
  }

  std::string read_name() {
    skip_space();
    std::size_t start = pos_;
    while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
    if (pos_ == start) fail("expected a name");
    return std::string(text_.substr(start, pos_ - start));
  }

  // A braced or quoted value without its delimiters; the opening `{` or `"`
  // is next. Braces inside nest (the outer pair of a braced value counts as
  // one level); a quoted value ends at a `"` outside them.
  std::string read_delimited() {
    const bool quoted = text_[pos_] == '"';
    const int max_inner_depth = quoted ? MAX_BRACE_DEPTH : MAX_BRACE_DEPTH - 1;
    ++pos_;
    const std::size_t start = pos_;
    auto take_value = [&] {
      std::string value(text_.substr(start, pos_ - start));
      ++pos_;
      return value;
    };
    int depth = 0;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\\' && pos_ + 1 < text_.size()) {
        pos_ += 2;
        continue;
      }
      if (c == '{' && ++depth > max_inner_depth) fail("braces nested too deeply");
      if (c == '}' && --depth < 0) {
        if (quoted) fail("unbalanced `}` in a quoted value");
        return take_value();
      }
      if (quoted && c == '"' && depth == 0) return take_value();
      ++pos_;
    }
    fail(quoted ? "unclosed `\"`" : "unclosed `{`");
  }

  // Pieces joined by "#": braced or quoted texts, numbers and @string names.
  std::string read_value() {
    std::string value;
    while (true) {
      char c = peek();
      if (c == '{' || c == '"') {
        value += read_delimited();
      } else if (c >= '0' && c <= '9') {
        std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        value += text_.substr(start, pos_ - start);
      } else if (c != '\0' && is_name_char(c)) {
        std::string name = unicode_text::ascii_lower_case(read_name());
        auto it = strings_.find(name);
        if (it == strings_.end()) fail("undefined string `" + name + "`");
        value += it->second;
      } else {
        fail("expected a value");
      }
      if (peek() != '#') return value;
      ++pos_;
    }
  }

  std::optional<RawEntry> read_entry() {
    std::string type = unicode_text::ascii_lower_case(read_name());
    char open = peek();
    if (open != '{' && open != '(') fail("expected `{` or `(` after @" + type);
    char close = open == '{' ? '}' : ')';
    if (type == "comment") {
      if (open == '{') {
        read_delimited();
      } else {
        ++pos_;
      }
      return std::nullopt;
    }
    ++pos_;
    if (type == "preamble") {
      read_value();
      expect(close);
      return std::nullopt;
    }
    if (type == "string") {
      std::string name = unicode_text::ascii_lower_case(read_name());
      expect('=');
      strings_[name] = read_value();
      if (peek() == ',') ++pos_;
      expect(close);
      return std::nullopt;
    }
    skip_space();
    std::size_t line_of_key = line();
    std::size_t key_start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != close &&
           !is_space(text_[pos_]))
      ++pos_;
    std::string key(text_.substr(key_start, pos_ - key_start));
    if (key.empty()) fail("entry without a key");
    Fields fields;
    // The names already read, so that a repeated field (the first one
    // counts) costs one look-up, not a pass over the fields before it.
    std::unordered_set<std::string> names;
    while (true) {
      char c = peek();
      if (c == close) {
        ++pos_;
        break;
      }
      if (c != ',') fail("expected `,` or `" + std::string(1, close) + "` in entry " + key);
      ++pos_;
      if (peek() == close) continue;
      std::string field = unicode_text::ascii_lower_case(read_name());
      expect('=');
      std::string value = read_value();
      if (names.insert(field).second) fields.emplace_back(std::move(field), std::move(value));
    }
    return RawEntry{type, key, std::move(fields), line_of_key};
  }
};

Kind kind_of(const std::string& type) {
  static const std::map<std::string, Kind> kinds = {
      {"article", Kind::Article},
      {"suppperiodical", Kind::Article},
      {"review", Kind::Article},
      {"book", Kind::Book},
      {"mvbook", Kind::Book},
      {"booklet", Kind::Book},
      {"collection", Kind::Book},
      {"mvcollection", Kind::Book},
      {"proceedings", Kind::Book},
      {"mvproceedings", Kind::Book},
      {"reference", Kind::Book},
      {"mvreference", Kind::Book},
      {"inbook", Kind::Chapter},
      {"incollection", Kind::Chapter},
      {"bookinbook", Kind::Chapter},
      {"suppbook", Kind::Chapter},
      {"suppcollection", Kind::Chapter},
      {"inreference", Kind::Entry},
      {"inproceedings", Kind::ConferencePaper},
      {"conference", Kind::ConferencePaper},
      {"manual", Kind::Book},
      {"report", Kind::Report},
      {"techreport", Kind::Report},
      {"thesis", Kind::Thesis},
      {"phdthesis", Kind::Thesis},
      {"mastersthesis", Kind::Thesis},
      {"online", Kind::Web},
      {"www", Kind::Web},
      {"electronic", Kind::Web},
      {"patent", Kind::Patent},
      {"periodical", Kind::Periodical},
      {"unpublished", Kind::Manuscript},
      {"artwork", Kind::Artwork},
      {"image", Kind::Artwork},
      {"audio", Kind::Audio},
      {"music", Kind::Audio},
      {"video", Kind::Video},
      {"movie", Kind::Video},
      {"standard", Kind::Standard},
      {"legislation", Kind::Legislation},
      {"jurisdiction", Kind::Case},
      {"performance", Kind::Performance},
  };
  auto it = kinds.find(type);
  return it == kinds.end() ? Kind::Misc : it->second;
}

std::optional<std::uint8_t> month_of(const std::string& value) {
  std::string v = unicode_text::ascii_lower_case(value);
  static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int i = 0; i < 12; ++i) {
    if (v.rfind(months[i], 0) == 0) return static_cast<std::uint8_t>(i);
  }
  int n = std::atoi(v.c_str());
  if (n >= 1 && n <= 12) return static_cast<std::uint8_t>(n - 1);
  return std::nullopt;
}

std::optional<entry::Date> date_of(const std::map<std::string, std::string>& f) {
  if (auto it = f.find("date"); it != f.end()) {
    std::string d = it->second.substr(0, it->second.find('/'));
    if (auto parsed = entry::parse_date_text(d)) return parsed;
  }
  auto year = f.find("year");
  if (year == f.end()) return std::nullopt;
  auto parsed = entry::parse_date_text(year->second);
  if (!parsed) return std::nullopt;
  if (auto month = f.find("month"); month != f.end()) parsed->month = month_of(month->second);
  if (auto day = f.find("day"); day != f.end() && parsed->month) {
    int n = std::atoi(day->second.c_str());
    if (n >= 1 && n <= 31) parsed->day = static_cast<std::uint8_t>(n - 1);
  }
  return parsed;
}

std::optional<std::string> field(const std::map<std::string, std::string>& f,
                                 std::initializer_list<const char*> names) {
  for (const char* n : names) {
    auto it = f.find(n);
    if (it != f.end() && !it->second.empty()) return it->second;
  }
  return std::nullopt;
}

entry::MaybeNumeric numeric_of(const std::string& value) {
  if (auto n = entry::parse_numeric(value)) return *n;
  return value;
}

// ------------------------------------------------------------ inheritance

// Links deeper than this are not followed: no real bibliography nests so.
constexpr int MAX_LINK_DEPTH = 8;

bool is_never_inherited(const std::string& field) {
  static const char* const fields[] = {"crossref", "xref",    "xdata",     "ids",
                                       "entryset", "label",   "options",   "presort",
                                       "related",  "sortkey", "shorthand", "execute"};
  return std::any_of(std::begin(fields), std::end(fields),
                     [&](const char* f) { return field == f; });
}

bool starts_with(const std::string& text, std::string_view prefix) {
  return text.rfind(prefix, 0) == 0;
}

// The name a parent's field takes in its child: a book's title is the
// booktitle of a chapter in it, a multi-volume work's title its maintitle,
// a periodical's title the journaltitle of an article.
std::string inherited_name(const std::string& field, const std::string& child_type,
                           const std::string& parent_type) {
  bool multi_volume = starts_with(parent_type, "mv");
  bool in_book = starts_with(child_type, "in") || child_type == "bookinbook" ||
                 starts_with(child_type, "supp") || (multi_volume && child_type != "article");
  if (parent_type == "periodical" && child_type == "article") {
    if (field == "title") return "journaltitle";
    if (field == "subtitle") return "journalsubtitle";
    if (field == "titleaddon") return "journaltitleaddon";
    if (field == "shorttitle") return "";
  }
  if (in_book) {
    std::string prefix = multi_volume ? "main" : "book";
    if (field == "title" || field == "subtitle" || field == "titleaddon") return prefix + field;
    if (field == "shorttitle") return "";
    if (field == "author" && !multi_volume && parent_type == "book") return "bookauthor";
  }
  return field;
}

// The parent's fields that the child lacks, added under their names in the
// child; the names present are looked up in a set, so that an entry of many
// fields costs one pass over each.
void inherit(Fields& child, const std::string& child_type, const Fields& parent,
             const std::string& parent_type) {
  std::unordered_set<std::string> present;
  for (const auto& field : child) present.insert(field.first);
  for (const auto& [field, value] : parent) {
    if (is_never_inherited(field)) continue;
    std::string name = inherited_name(field, child_type, parent_type);
    if (!name.empty() && present.insert(name).second) child.emplace_back(std::move(name), value);
  }
}

std::vector<std::string> keys_of(const std::string& list) {
  std::vector<std::string> keys;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string key = collapse_spaces(list.substr(start, comma - start));
    if (!key.empty()) keys.push_back(key);
    start = comma + 1;
  }
  return keys;
}

// The fields of entry `index` with those it inherits through its xdata and
// crossref links; nothing when a link leads in a circle or too deep.
std::optional<Fields> Reader::inherited(std::size_t index, int depth,
                                        std::vector<std::size_t>& chain) {
  const RawEntry& raw = raw_[index];
  Fields fields = raw.fields;
  for (const char* link : {"xdata", "crossref"}) {
    const std::string* value = find_field(raw.fields, link);
    if (!value) continue;
    for (const std::string& key : keys_of(*value)) {
      auto found = by_key_.find(unicode_text::ascii_lower_case(key));
      if (found == by_key_.end()) {
        warn(raw.line,
             std::string(link) + " `" + key + "` of entry " + raw.key + " is not defined");
        continue;
      }
      std::size_t parent = found->second;
      if (depth >= MAX_LINK_DEPTH || std::count(chain.begin(), chain.end(), parent)) {
        warn(raw.line, std::string(link) + " `" + key + "` of entry " + raw.key +
                           " leads back to itself; it is not followed");
        continue;
      }
      chain.push_back(parent);
      auto parent_fields = inherited(parent, depth + 1, chain);
      chain.pop_back();
      if (!parent_fields) continue;
      if (std::string(link) == "xdata") {
        inherit(fields, "", *parent_fields, "");
      } else {
        inherit(fields, raw.type, *parent_fields, raw_[parent].type);
      }
    }
  }
  return fields;
}

std::vector<Entry> Reader::make_entries() {
  for (std::size_t i = 0; i < raw_.size(); ++i)
    by_key_.emplace(unicode_text::ascii_lower_case(raw_[i].key), i);
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < raw_.size(); ++i) {
    if (raw_[i].type == "xdata") continue;
    std::vector<std::size_t> chain{i};
    if (auto fields = inherited(i, 0, chain))
      entries.push_back(make_entry(raw_[i].type, raw_[i].key, *fields));
  }
  return entries;
}

// ------------------------------------------------------------ fields

bool is_english(const std::map<std::string, std::string>& f) {
  auto it = f.find("langid");
  if (it == f.end()) it = f.find("language");
  if (it == f.end()) return true;
  static const char* const english[] = {"english",    "american",   "british",   "canadian",
                                        "australian", "newzealand", "usenglish", "ukenglish",
                                        "en",         "en-us",      "en-gb"};
  std::string lang = unicode_text::ascii_lower_case(it->second);
  return std::any_of(std::begin(english), std::end(english),
                     [&](const char* e) { return lang == e; });
}

bool is_title_field(const std::string& name) {
  static const char* const titles[] = {
      "title",          "subtitle",   "titleaddon",    "booktitle",      "booksubtitle",
      "booktitleaddon", "maintitle",  "mainsubtitle",  "maintitleaddon", "shorttitle",
      "eventtitle",     "issuetitle", "issuesubtitle", "issuetitleaddon"};
  return std::any_of(std::begin(titles), std::end(titles),
                     [&](const char* t) { return name == t; });
}

// A title joined with its subtitle by ": " and with its addon (an addition
// to the title, such as the name of the symposium of a book of proceedings)
// as a sentence of its own, as biblatex prints them.
std::optional<std::string> full_title(const std::map<std::string, std::string>& f,
                                      const std::string& title, const std::string& subtitle,
                                      const std::string& addon) {
  auto t = f.find(title);
  if (t == f.end() || t->second.empty()) return std::nullopt;
  std::string out = t->second;
  if (auto sub = f.find(subtitle); sub != f.end() && !sub->second.empty())
    out += ": " + sub->second;
  if (auto add = f.find(addon); add != f.end() && !add->second.empty()) {
    bool ends_sentence = std::string_view(".?!").find(out.back()) != std::string_view::npos;
    out += (ends_sentence ? " " : ". ") + add->second;
  }
  return out;
}

// The title, subtitle and addon fields whose names begin with `prefix`
// ("book", "main"), joined.
std::optional<std::string> full_title(const std::map<std::string, std::string>& f,
                                      const std::string& prefix) {
  return full_title(f, prefix + "title", prefix + "subtitle", prefix + "titleaddon");
}

// The English text of a biblatex type key (`type = {phdthesis}`); any other
// type text stands as written.
std::string type_text(const std::string& type) {
  static const std::map<std::string, std::string> texts = {
      {"phdthesis", "PhD thesis"},
      {"mathesis", "Master\u2019s thesis"},
      {"mastersthesis", "Master\u2019s thesis"},
      {"candthesis", "Candidate thesis"},
      {"techreport", "Technical report"},
      {"resreport", "Research report"},
      {"software", "Computer software"},
      {"datacd", "CD-ROM"},
      {"audiocd", "Audio CD"},
      {"patent", "Patent"},
      {"patentus", "U.S. patent"},
      {"patentuk", "British patent"},
      {"patentde", "German patent"},
      {"patenteu", "European patent"},
      {"patentfr", "French patent"},
      {"patreq", "Patent request"},
      {"patrequs", "U.S. patent request"},
      {"patreqde", "German patent request"},
      {"patreqeu", "European patent request"},
      {"patreqfr", "French patent request"},
      {"patrequk", "British patent request"},
  };
  auto it = texts.find(unicode_text::ascii_lower_case(type));
  return it == texts.end() ? type : it->second;
}

// The genre an entry type implies when the entry names none.
std::optional<std::string> implied_genre(const std::string& type) {
  if (type == "phdthesis") return type_text("phdthesis");
  if (type == "mastersthesis") return type_text("mathesis");
  if (type == "techreport") return type_text("techreport");
  return std::nullopt;
}

// The address an eprint stands for, by its kind (`eprinttype`, or
// `archiveprefix` as arXiv writes it).
std::optional<std::string> eprint_url(const std::map<std::string, std::string>& f) {
  auto eprint = f.find("eprint");
  if (eprint == f.end() || eprint->second.empty()) return std::nullopt;
  auto kind = f.find("eprinttype");
  if (kind == f.end()) kind = f.find("archiveprefix");
  if (kind == f.end()) return std::nullopt;
  std::string k = unicode_text::ascii_lower_case(kind->second);
  if (k == "arxiv") return "https://arxiv.org/abs/" + eprint->second;
  if (k == "jstor") return "https://www.jstor.org/stable/" + eprint->second;
  if (k == "hdl") return "https://hdl.handle.net/" + eprint->second;
  if (k == "googlebooks") return "https://books.google.com/books?id=" + eprint->second;
  if (k == "pubmed") return "https://www.ncbi.nlm.nih.gov/pubmed/" + eprint->second;
  return std::nullopt;
}

// biblatex fields that hold a CSL variable with no field of the entry of
// its own.
constexpr std::pair<std::string_view, std::string_view> TEXT_VARIABLES[] = {
    {"shorttitle", "title-short"},
    {"shortjournal", "container-title-short"},
    {"pagetotal", "number-of-pages"},
    {"volumes", "number-of-volumes"},
    {"venue", "event-place"},
    {"eventtitle", "event-title"},
    {"version", "version"},
    {"chapter", "chapter-number"},
    {"origlocation", "original-publisher-place"},
    {"origpublisher", "original-publisher"},
    {"origtitle", "original-title"},
    {"annotation", "annote"},
    {"annote", "annote"},
    {"keywords", "keyword"},
    {"part", "part-number"},
    {"library", "call-number"},
};
constexpr std::pair<std::string_view, std::string_view> DATE_VARIABLES[] = {
    {"urldate", "accessed"},
    {"origdate", "original-date"},
    {"eventdate", "event-date"},
};
constexpr std::pair<std::string_view, std::string_view> NAME_VARIABLES[] = {
    {"bookauthor", "container-author"},
    {"origauthor", "original-author"},
};

// A date or a range "start/end" in ISO form.
std::vector<entry::Date> date_range(const std::string& text) {
  std::vector<entry::Date> out;
  std::size_t slash = text.find('/');
  if (auto start = entry::parse_date_text(text.substr(0, slash))) {
    out.push_back(*start);
    if (slash != std::string::npos) {
      if (auto end = entry::parse_date_text(text.substr(slash + 1))) out.push_back(*end);
    }
  }
  return out;
}

std::vector<std::string> split_top_level(std::string_view text, std::string_view word);

// The entry options (`options = {useprefix, useauthor=false}`): each
// option, true when written without a value.
std::map<std::string, bool> options_of(const std::map<std::string, std::string>& f) {
  std::map<std::string, bool> options;
  auto it = f.find("options");
  if (it == f.end()) return options;
  for (const std::string& option : keys_of(it->second)) {
    std::size_t equals = option.find('=');
    std::string name = collapse_spaces(option.substr(0, equals));
    std::string value =
        equals == std::string::npos ? "true" : collapse_spaces(option.substr(equals + 1));
    options[unicode_text::ascii_lower_case(name)] = unicode_text::ascii_lower_case(value) == "true";
  }
  return options;
}

// The English words of the localisation keys biblatex defines for fields
// (`series = {newseries}`, `location = {countryfr and countryuk}`), and the
// series of an ordinal number (`series = {3}` is the third series).
std::optional<std::string> localisation_key(const std::string& key) {
  static const std::map<std::string, std::string> words = {
      {"newseries", "new series"},     {"oldseries", "old series"},
      {"countryde", "Germany"},        {"countryeu", "European Union"},
      {"countryep", "European Union"}, {"countryfr", "France"},
      {"countryuk", "United Kingdom"}, {"countryus", "United States of America"},
  };
  auto it = words.find(unicode_text::ascii_lower_case(collapse_spaces(key)));
  if (it != words.end()) return it->second;
  return std::nullopt;
}

std::string ordinal_series(const std::string& number) {
  long n = std::atol(number.c_str());
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix + " series";
}

std::string localised_series(const std::string& series) {
  if (auto words = localisation_key(series)) return *words;
  bool digits = !series.empty() && std::all_of(series.begin(), series.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
  return digits ? ordinal_series(series) : series;
}

// A list field of localisation keys, each in words, joined as a list is.
std::string localised_list(const std::string& list) {
  std::vector<std::string> items = split_top_level(list, "and");
  if (items.size() < 2 && !localisation_key(list)) return list;
  std::vector<std::string> words;
  for (const auto& item : items) {
    auto w = localisation_key(item);
    if (!w) return list;
    words.push_back(*w);
  }
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " and " : ", ";
    out += words[i];
  }
  return out;
}

// The types of a whole book: never a part of one, whatever fields they carry.
// The names stand in one text, each between blanks, rather than in a table of
// pointers that the loader would write in every process.
bool is_whole_book(const std::string& type) {
  constexpr std::string_view TYPES =
      " book mvbook collection mvcollection reference mvreference proceedings mvproceedings"
      " manual booklet ";
  return !type.empty() && type.find(' ') == std::string::npos &&
         TYPES.find(" " + type + " ") != std::string_view::npos;
}

Entry make_entry(const std::string& type, const std::string& key, const Fields& raw) {
  std::map<std::string, std::string> f;
  std::map<std::string, std::string> names;
  bool english = true;
  {
    std::map<std::string, std::string> plain;
    for (const auto& [name, value] : raw) plain[name] = value;
    english = is_english(plain);
  }
  for (const auto& [name, value] : raw) {
    if (name == "author" || name == "editor" || name == "translator" || name == "bookauthor" ||
        name == "origauthor") {
      names[name] = value;
    } else if (name == "url" || name == "doi" || name == "eprint") {
      f[name] = collapse_spaces(value);
    } else {
      f[name] = collapse_spaces(
          latex_to_markup(value, english && is_title_field(name) && name != "shorttitle"));
    }
  }
  Entry e(key, kind_of(type));
  e.title = full_title(f, "");
  // The short title is the title without its subtitle, unless the entry
  // gives one.
  if (f.count("subtitle") && !f.count("shorttitle") && f.count("title"))
    e.variables["title-short"] = f["title"];
  // An issue of a periodical with a title of its own: the issue's title,
  // in the periodical.
  std::optional<std::string> periodical;
  if (type == "periodical" && f.count("issuetitle")) {
    // The periodical's title is a name: not in sentence case.
    std::map<std::string, std::string> as_written;
    for (const char* name : {"title", "subtitle", "titleaddon"}) {
      if (const std::string* v = find_field(raw, name))
        as_written[name] = collapse_spaces(latex_to_markup(*v, false));
    }
    periodical = full_title(as_written, "");
    e.title = full_title(f, "issue");
    e.kind = Kind::Article;
    e.variables.erase("title-short");
  }
  if (names.count("author")) e.authors = parse_names(names["author"]);
  if (names.count("editor")) e.editors = parse_names(names["editor"]);
  if (names.count("translator")) e.translators = parse_names(names["translator"]);
  // With useprefix the particle is part of the family name, for sorting and
  // display ("van Gennep, A.").
  if (options_of(f)["useprefix"]) {
    for (auto* persons : {&e.authors, &e.editors, &e.translators}) {
      for (auto& person : *persons) {
        auto& particle = person.dropping_particle ? person.dropping_particle : person.prefix;
        if (!particle) continue;
        person.name = *particle + (particle->ends_with("'") ? "" : " ") + person.name;
        particle.reset();
      }
    }
  }
  // A manual without an author or editor is the organization's own work.
  if (type == "manual" && e.authors.empty() && e.editors.empty() && f.count("organization"))
    e.authors.push_back(entry::Person{f["organization"], {}, {}, {}, {}, {}});
  e.date = date_of(f);
  if (auto it = f.find("date"); it != f.end() && e.date) {
    auto range = date_range(it->second);
    if (range.size() == 2) e.date_end = range[1];
  }
  auto publisher = field(f, {"publisher", "institution", "school", "organization"});
  auto location = field(f, {"location", "address"});
  if (location) location = localised_list(*location);
  if (publisher || location) e.publisher = entry::Publisher{publisher, location};
  if (auto v = field(f, {"volume"})) {
    // A part of a volume: volume 7, part 2 is volume 7.2.
    if (auto part = field(f, {"part"})) *v += "." + *part;
    e.volume = numeric_of(*v);
  }
  auto series = field(f, {"series"});
  if (series) series = localised_series(*series);
  bool in_series = series && (e.kind == Kind::Book || e.kind == Kind::Chapter ||
                              e.kind == Kind::ConferencePaper || e.kind == Kind::Entry);
  if (auto v = field(f, {"number", "issue"});
      v && (e.kind == Kind::Article || e.kind == Kind::Periodical)) {
    e.issue = numeric_of(*v);
  } else if (v && in_series) {
    e.variables["collection-number"] = *v;
  } else if (v) {
    e.serial_numbers["number"] = *v;
  }
  if (auto v = field(f, {"edition"})) e.edition = numeric_of(*v);
  e.page_range = field(f, {"pages"});
  e.doi = field(f, {"doi"});
  if (auto url = field(f, {"url"})) e.url = entry::parse_url(*url);
  if (!e.url) {
    if (auto url = eprint_url(f)) e.url = entry::parse_url(*url);
  }
  if (auto kind = f.find("eprinttype"); kind != f.end() && f.count("eprint")) {
    std::string k = unicode_text::ascii_lower_case(kind->second);
    if (k == "pubmed") e.pmid = f["eprint"];
    if (k == "doi" && !e.doi) e.doi = f["eprint"];
  }
  e.isbn = field(f, {"isbn"});
  e.issn = field(f, {"issn"});
  e.abstract = field(f, {"abstract"});
  e.note = field(f, {"note", "addendum"});
  if (auto lang = field(f, {"langid"})) e.language = entry::parse_language(*lang);
  if (auto genre = field(f, {"type"})) {
    e.genre = type_text(*genre);
  } else {
    e.genre = implied_genre(type);
  }
  if (f.count("howpublished") && !e.publisher)
    e.publisher = entry::Publisher{f["howpublished"], std::nullopt};
  for (auto [field_name, variable] : TEXT_VARIABLES) {
    if (auto v = field(f, {std::string(field_name).c_str()}))
      e.variables[std::string(variable)] = *v;
  }
  if (f.count("volume")) e.variables.erase("part-number");
  if (!f.count("origdate") && f.count("origyear")) {
    if (auto year = entry::parse_date_text(f["origyear"])) e.dates["original-date"] = {*year};
  }
  for (auto [field_name, variable] : DATE_VARIABLES) {
    if (auto v = field(f, {std::string(field_name).c_str()})) {
      auto dates = date_range(*v);
      if (!dates.empty()) e.dates[std::string(variable)] = std::move(dates);
    }
  }
  for (auto [field_name, variable] : NAME_VARIABLES) {
    if (auto it = names.find(std::string(field_name)); it != names.end()) {
      auto persons = parse_names(it->second);
      if (!persons.empty()) e.names[std::string(variable)] = std::move(persons);
    }
  }
  // The work that holds the entry: a journal, or the multi-volume work of a
  // @book or of the volume a chapter is in (whose own title is then the
  // volume title), or the book a chapter is in.
  auto main = full_title(f, "main");
  auto book = is_whole_book(type) ? std::nullopt : full_title(f, "book");
  std::optional<std::string> container;
  if (periodical) {
    container = periodical;
  } else if (f.count("journaltitle") || f.count("journal")) {
    container = full_title(f, f.count("journaltitle") ? "journaltitle" : "journal",
                           "journalsubtitle", "journaltitleaddon");
  } else if (main) {
    container = main;
    if (book) e.variables["volume-title"] = *book;
  } else {
    container = book;
  }
  if (container) {
    Kind parent_kind = e.kind == Kind::ConferencePaper                    ? Kind::Proceedings
                       : e.kind == Kind::Chapter || e.kind == Kind::Entry ? Kind::Book
                                                                          : Kind::Periodical;
    Entry parent("_parent_" + key, parent_kind);
    parent.title = container;
    if (series) {
      Entry grandparent("_grandparent_" + key, Kind::Anthology);
      grandparent.title = series;
      parent.parents.push_back(std::move(grandparent));
    }
    e.parents.push_back(std::move(parent));
  } else if (series) {
    e.variables["collection-title"] = *series;
  }
  return e;
}

// ------------------------------------------------------------ LaTeX

struct Accent {
  char command;
  const char* combining;  // UTF-8 of the combining mark
};

const Accent ACCENTS[] = {
    {'`', "\xCC\x80"}, {'\'', "\xCC\x81"}, {'^', "\xCC\x82"}, {'~', "\xCC\x83"}, {'=', "\xCC\x84"},
    {'u', "\xCC\x86"}, {'.', "\xCC\x87"},  {'"', "\xCC\x88"}, {'r', "\xCC\x8A"}, {'H', "\xCC\x8B"},
    {'v', "\xCC\x8C"}, {'d', "\xCC\xA3"},  {'c', "\xCC\xA7"}, {'k', "\xCC\xA8"}, {'b', "\xCC\xB1"},
};

// Precomposed forms of the common accented letters; other combinations keep
// the combining mark after the letter.
const std::map<std::string, std::string>& precomposed() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    const char* const rows[][3] = {
        {"`", "aeiouAEIOU", "àèìòùÀÈÌÒÙ"},
        {"'", "aeiouyAEIOUYcnszCNSZ", "áéíóúýÁÉÍÓÚÝćńśźĆŃŚŹ"},
        {"^", "aeiouAEIOU", "âêîôûÂÊÎÔÛ"},
        {"~", "anoANO", "ãñõÃÑÕ"},
        {"\"", "aeiouyAEIOUY", "äëïöüÿÄËÏÖÜŸ"},
        {"c", "csCS", "çşÇŞ"},
        {"v", "cszrnCSZRNe", "čšžřňČŠŽŘŇě"},
        {"r", "uaUA", "ůåŮÅ"},
        {"H", "ouOU", "őűŐŰ"},
        {"=", "aeiouAEIOU", "āēīōūĀĒĪŌŪ"},
        {"u", "agAG", "ăğĂĞ"},
        {".", "zeZI", "żėŻİ"},
        {"k", "aeAE", "ąęĄĘ"},
    };
    for (const auto& row : rows) {
      std::string letters = row[1];
      std::string_view out = row[2];
      std::size_t o = 0;
      for (char letter : letters) {
        std::size_t n = 1;
        while (o + n < out.size() && (static_cast<unsigned char>(out[o + n]) & 0xC0) == 0x80) ++n;
        t[std::string(row[0]) + letter] = std::string(out.substr(o, n));
        o += n;
      }
    }
    return t;
  }();
  return table;
}

const std::map<std::string, std::string>& letter_commands() {
  static const std::map<std::string, std::string> table = {
      {"ss", "ß"},
      {"o", "ø"},
      {"O", "Ø"},
      {"ae", "æ"},
      {"AE", "Æ"},
      {"oe", "œ"},
      {"OE", "Œ"},
      {"aa", "å"},
      {"AA", "Å"},
      {"l", "ł"},
      {"L", "Ł"},
      {"i", "ı"},
      {"j", "ȷ"},
      {"dh", "ð"},
      {"DH", "Ð"},
      {"th", "þ"},
      {"TH", "Þ"},
      {"dag", "†"},
      {"S", "§"},
      {"P", "¶"},
      {"copyright", "©"},
      {"textendash", "–"},
      {"textemdash", "—"},
      {"textquoteleft", "‘"},
      {"textquoteright", "’"},
      {"textquotedblleft", "“"},
      {"textquotedblright", "”"},
      {"ldots", "…"},
      {"dots", "…"},
      {"textellipsis", "…"},
      {"LaTeX", "LaTeX"},
      {"TeX", "TeX"},
      {"BibTeX", "BibTeX"},
      {"textdegree", "°"},
      {"pounds", "£"},
      {"euro", "€"},
      {"textregistered", "®"},
      {"texttrademark", "™"},
      {"guillemotleft", "«"},
      {"guillemotright", "»"},
      {"quad", " "},
      {"qquad", " "},
      {"textasciitilde", "~"},
      {"textbackslash", "\\"},
      {"textbar", "|"},
      {"hyphen", "-"},
  };
  return table;
}

// TeX's typographic ligatures and the tie: the width of the one at the
// start of `text` (its text appended to `out`), or 0.
std::size_t typographic_ligature(std::string_view text, std::string& out) {
  static constexpr std::pair<std::string_view, std::string_view> ligatures[] = {
      {"---", "—"}, {"--", "–"}, {"``", "“"}, {"''", "”"}, {"~", "\xC2\xA0"}};
  for (auto [tex, unicode] : ligatures) {
    if (text.starts_with(tex)) {
      out += unicode;
      return tex.size();
    }
  }
  return 0;
}

}  // namespace

namespace {

using velmora::is_ascii_letter;
using velmora::is_ascii_upper;

// Whether the `{` at `at` opens the argument of a command ("\emph{"), not
// a group that protects its text.
bool opens_argument(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && text[i - 1] == ' ') --i;
  std::size_t end = i;
  while (i > 0 && is_ascii_letter(text[i - 1])) --i;
  return i < end && i > 0 && text[i - 1] == '\\';
}

// Whether the brace at `at` opens the argument of a quotation command
// (\mkbibquote, \enquote): quoted words keep their case, as a braced group.
bool opens_quotation(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && text[i - 1] == ' ') --i;
  for (std::string_view command : {"\\mkbibquote", "\\enquote"}) {
    if (i >= command.size() && text.substr(i - command.size(), command.size()) == command)
      return true;
  }
  return false;
}

// Whether `c` ends a word, or a part of a hyphenated word, for sentence case.
bool ends_word_part(char c) {
  return c == ' ' || c == '~' || c == '}' || c == '-';
}

// Title Case to sentence case: a word outside protecting braces that is a
// capital followed by lower-case letters only loses its capital, except the
// first word and a word after ":", "?", "!" or ".". Each part of a
// hyphenated word counts as a word ("Higher-Dimensional" becomes
// "Higher-dimensional"). Words with further capitals ("DNA", "McDonald"),
// single capitals ("Volume V"), commands and braced words stay.
std::string sentence_case(std::string_view text) {
  std::string out(text);
  std::vector<bool> protecting;
  int protect = 0;
  bool seen_word = false;
  char last_mark = '\0';  // the last character of text before this word
  for (std::size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (c == '\\' && i + 1 < out.size()) {
      std::size_t j = i + 1;
      while (j < out.size() && is_ascii_letter(out[j])) ++j;
      i = j == i + 1 ? i + 1 : j - 1;
      seen_word = true;
      last_mark = 'a';
      continue;
    }
    if (c == '{') {
      bool protects = opens_quotation(out, i) ||
                      (!opens_argument(out, i) && !(i + 1 < out.size() && out[i + 1] == '\\'));
      protecting.push_back(protects);
      if (protects) ++protect;
      continue;
    }
    if (c == '}') {
      if (!protecting.empty()) {
        if (protecting.back()) --protect;
        protecting.pop_back();
      }
      continue;
    }
    if (c == ' ' || c == '~') continue;
    bool word_start = i == 0 || out[i - 1] == ' ' || out[i - 1] == '~' || out[i - 1] == '-' ||
                      (out[i - 1] == '{' && opens_argument(out, i - 1));
    if (protect == 0 && word_start && is_ascii_upper(c) && seen_word && last_mark != ':' &&
        last_mark != '?' && last_mark != '!' && last_mark != '.') {
      std::size_t j = i + 1;
      bool plain = true;
      bool lower_follows = false;
      for (; j < out.size() && !ends_word_part(out[j]); ++j) {
        if (is_ascii_upper(out[j]) || out[j] == '{' || out[j] == '\\') plain = false;
        // A lower-case letter, or a byte of a letter beyond ASCII.
        if ((out[j] >= 'a' && out[j] <= 'z') || static_cast<unsigned char>(out[j]) >= 0x80)
          lower_follows = true;
      }
      if (plain && lower_follows) out[i] = static_cast<char>(c - 'A' + 'a');
    }
    seen_word = true;
    last_mark = c;
  }
  return out;
}

// The formatting commands of LaTeX and biblatex and the field markup each
// becomes: opening and closing text around its argument.
std::optional<std::pair<std::string_view, std::string_view>> format_markup(
    const std::string& name) {
  static const std::map<std::string, std::pair<std::string_view, std::string_view>, std::less<>>
      table = {
          {"emph", {"<i>", "</i>"}},
          {"textit", {"<i>", "</i>"}},
          {"textsl", {"<i>", "</i>"}},
          {"mkbibemph", {"<i>", "</i>"}},
          {"mkbibitalic", {"<i>", "</i>"}},
          {"textbf", {"<b>", "</b>"}},
          {"mkbibbold", {"<b>", "</b>"}},
          {"textsc", {"<sc>", "</sc>"}},
          {"textsuperscript", {"<sup>", "</sup>"}},
          {"mkbibsuperscript", {"<sup>", "</sup>"}},
          {"textsubscript", {"<sub>", "</sub>"}},
          {"mkbibsubscript", {"<sub>", "</sub>"}},
          {"mkbibquote", {"\u201C<span class=\"nocase\">", "</span>\u201D"}},
          {"enquote", {"\u201C<span class=\"nocase\">", "</span>\u201D"}},
          {"mkbibparens", {"(", ")"}},
          {"mkbibbrackets", {"[", "]"}},
      };
  auto it = table.find(name);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string convert_latex(std::string_view text, bool markup);

}  // namespace

std::string latex_to_unicode(std::string_view text) {
  return convert_latex(text, false);
}

std::string latex_to_markup(std::string_view text, bool to_sentence_case) {
  if (!to_sentence_case) return convert_latex(text, true);
  std::string sentence = sentence_case(text);
  return convert_latex(sentence, true);
}

namespace {

std::string convert_latex(std::string_view text, bool markup) {
  std::string out;
  // The closing text of each open brace, and whether it protects its text.
  std::vector<std::pair<std::string_view, bool>> closers;
  std::optional<std::pair<std::string_view, std::string_view>> argument;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '{') {
      // A group that begins with a command is a special character ("{\\"o}")
      // or old-style formatting, not a protected word.
      bool special = i + 1 < text.size() && text[i + 1] == '\\';
      bool protects = !argument && markup && !special &&
                      std::none_of(closers.begin(), closers.end(),
                                   [](const auto& closer) { return closer.second; });
      if (argument) {
        out += argument->first;
        closers.emplace_back(argument->second, false);
      } else if (protects) {
        out += "<span class=\"nocase\">";
        closers.emplace_back("</span>", true);
      } else {
        closers.emplace_back("", false);
      }
      argument.reset();
      ++i;
      continue;
    }
    argument.reset();
    if (c == '}') {
      if (!closers.empty()) {
        out += closers.back().first;
        closers.pop_back();
      }
      ++i;
      continue;
    }
    if (std::size_t width = typographic_ligature(text.substr(i), out)) {
      i += width;
      continue;
    }
    if (c == '$') {
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      ++i;
      continue;
    }
    char next = text[i + 1];
    // Escaped characters.
    if (std::string_view("&%$#_{}").find(next) != std::string_view::npos) {
      out += next;
      i += 2;
      continue;
    }
    if (next == '\\' || next == ' ' || next == ',' || next == '/' || next == '@') {
      out += next == ',' ? "\xE2\x80\xAF" : next == ' ' || next == '\\' ? " " : "";
      i += 2;
      continue;
    }
    const Accent* accent = nullptr;
    for (const auto& a : ACCENTS) {
      if (a.command == next) accent = &a;
    }
    bool letter_accent = accent && std::isalpha(static_cast<unsigned char>(next));
    if (accent && (!letter_accent || i + 2 >= text.size() ||
                   !std::isalpha(static_cast<unsigned char>(text[i + 2])) || text[i + 2] == ' ' ||
                   text[i + 2] == '{')) {
      // \"o, \"{o}, \c c, \c{c}, \'\i.
      std::size_t j = i + 2;
      while (letter_accent && j < text.size() && text[j] == ' ') ++j;
      bool braced = j < text.size() && text[j] == '{';
      if (braced) ++j;
      std::string base;
      if (j + 1 < text.size() && text[j] == '\\' && (text[j + 1] == 'i' || text[j + 1] == 'j')) {
        base = text[j + 1];
        j += 2;
      } else if (j < text.size()) {
        std::size_t n = 1;
        while (j + n < text.size() && (static_cast<unsigned char>(text[j + n]) & 0xC0) == 0x80) ++n;
        base = std::string(text.substr(j, n));
        j += n;
      }
      if (braced && j < text.size() && text[j] == '}') ++j;
      auto composed = precomposed().find(std::string(1, next) + base);
      out += composed != precomposed().end() ? composed->second : base + accent->combining;
      i = j;
      continue;
    }
    // A command name: letters.
    std::size_t j = i + 1;
    while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
    std::string name(text.substr(i + 1, j - i - 1));
    if (name.empty()) {
      out += next;
      i += 2;
      continue;
    }
    auto letter = letter_commands().find(name);
    if (letter != letter_commands().end()) {
      out += letter->second;
      // The space after a command name only ends the name.
      if (j < text.size() && text[j] == ' ') ++j;
      if (j + 1 < text.size() && text[j] == '{' && text[j + 1] == '}') j += 2;
      i = j;
      continue;
    }
    // Other commands disappear with their name, leaving their arguments
    // as text (\emph{x} reads x), or in markup the formatting they stand for.
    i = j;
    if (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && text[i] == '{') {
      auto tags = markup ? format_markup(name) : std::nullopt;
      argument = tags ? *tags : std::pair<std::string_view, std::string_view>("", "");
    }
  }
  // Braces left open close their markup.
  for (auto it = closers.rbegin(); it != closers.rend(); ++it) out += it->first;
  return out;
}

}  // namespace

namespace {

// Splits at top-level occurrences of a word, ignoring case and braces.
std::vector<std::string> split_top_level(std::string_view text, std::string_view word) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}') --depth;
    if (depth != 0 || !is_space(text[i])) continue;
    std::size_t w = i + 1;
    if (w + word.size() < text.size() &&
        unicode_text::ascii_lower_case(text.substr(w, word.size())) == word &&
        is_space(text[w + word.size()])) {
      parts.emplace_back(text.substr(start, i - start));
      start = w + word.size() + 1;
      i = start - 1;
    }
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::vector<std::string> split_commas(std::string_view text) {
  std::vector<std::string> parts;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}') --depth;
    if (text[i] == ',' && depth == 0) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  int depth = 0;
  std::string current;
  for (char c : text) {
    if (c == '{') ++depth;
    if (c == '}') --depth;
    if (is_space(c) && depth == 0) {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

// A "von" word begins with a lower-case letter outside braces.
bool is_von(const std::string& word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c == '{') return false;
    if (c == '\\') continue;
    if (std::isalpha(static_cast<unsigned char>(c)))
      return std::islower(static_cast<unsigned char>(c)) != 0;
  }
  return false;
}

std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return collapse_spaces(latex_to_unicode(out));
}

std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

Person person_of(const std::string& text) {
  auto parts = split_commas(text);
  Person p;
  if (parts.size() == 1) {
    auto words = words_of(parts[0]);
    // A single braced word is a name as it stands, such as an organisation.
    if (words.size() == 1) {
      p.name = joined(words, 0, 1);
      return p;
    }
    std::size_t von_start = words.size() - 1;
    std::size_t von_end = words.size() - 1;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (is_von(words[i])) {
        if (von_start == words.size() - 1) von_start = i;
        von_end = i + 1;
      }
    }
    p.given_name = non_empty(joined(words, 0, von_start));
    if (von_start < von_end) p.dropping_particle = non_empty(joined(words, von_start, von_end));
    p.name = joined(words, von_end, words.size());
    return p;
  }
  auto last_words = words_of(parts[0]);
  std::size_t von_end = 0;
  for (std::size_t i = 0; i + 1 < last_words.size(); ++i) {
    if (is_von(last_words[i])) von_end = i + 1;
  }
  if (von_end > 0) p.dropping_particle = non_empty(joined(last_words, 0, von_end));
  p.name = joined(last_words, von_end, last_words.size());
  if (parts.size() >= 3) {
    p.suffix = non_empty(collapse_spaces(latex_to_unicode(parts[1])));
    p.given_name = non_empty(collapse_spaces(latex_to_unicode(parts[2])));
  } else {
    p.given_name = non_empty(collapse_spaces(latex_to_unicode(parts[1])));
  }
  return p;
}

}  // namespace

std::vector<Person> parse_names(std::string_view text) {
  std::vector<Person> persons;
  for (const auto& part : split_top_level(collapse_spaces(text), "and")) {
    std::string name = collapse_spaces(part);
    if (name.empty() || unicode_text::ascii_lower_case(name) == "others") continue;
    Person p = person_of(name);
    if (!p.name.empty()) persons.push_back(std::move(p));
  }
  return persons;
}

Parsed parse_bibtex(std::string_view text) {
  return Reader(text).read();
}

std::string describe(const std::vector<BibError>& errors) {
  std::string out = "[";
  for (std::size_t i = 0; i < errors.size(); ++i) {
    if (i > 0) out += ", ";
    out += "line " + std::to_string(errors[i].line) + ": " + errors[i].message;
  }
  return out + "]";
}

}  // namespace mirvel::citer::bibtex
