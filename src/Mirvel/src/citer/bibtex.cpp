#include "mirvel/citer/bibtex.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace mirvel::citer::bibtex {
namespace {

using entry::Entry;
using entry::Kind;
using entry::Person;

// Braces nested deeper than this fail the entry: no real value comes close.
constexpr int MAX_BRACE_DEPTH = 500;

char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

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

  std::variant<std::vector<Entry>, std::vector<BibError>> read() {
    // Past this many errors the rest of the text is not examined.
    constexpr std::size_t MAX_ERRORS = 100;
    while (errors_.size() < MAX_ERRORS && skip_to_entry()) {
      std::size_t start = pos_;
      try {
        read_entry();
      } catch (const Failed& failed) {
        errors_.push_back(failed.error);
        // Go on after the failed entry's "@" so one error does not hide the next.
        pos_ = std::max(pos_, start + 1);
      }
    }
    if (!errors_.empty()) return errors_;
    return std::move(entries_);
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::map<std::string, std::string> strings_;
  std::vector<Entry> entries_;
  std::vector<BibError> errors_;

  std::size_t line() const {
    return static_cast<std::size_t>(
               std::count(text_.begin(),
                          text_.begin() + static_cast<long>(std::min(pos_, text_.size())), '\n')) +
           1;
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
        std::string name = lowercase(read_name());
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

  void read_entry() {
    std::string type = lowercase(read_name());
    char open = peek();
    if (open != '{' && open != '(') fail("expected `{` or `(` after @" + type);
    char close = open == '{' ? '}' : ')';
    if (type == "comment") {
      if (open == '{') {
        read_delimited();
      } else {
        ++pos_;
      }
      return;
    }
    ++pos_;
    if (type == "preamble") {
      read_value();
      expect(close);
      return;
    }
    if (type == "string") {
      std::string name = lowercase(read_name());
      expect('=');
      strings_[name] = read_value();
      if (peek() == ',') ++pos_;
      expect(close);
      return;
    }
    skip_space();
    std::size_t key_start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != close &&
           !is_space(text_[pos_]))
      ++pos_;
    std::string key(text_.substr(key_start, pos_ - key_start));
    if (key.empty()) fail("entry without a key");
    std::vector<std::pair<std::string, std::string>> fields;
    while (true) {
      char c = peek();
      if (c == close) {
        ++pos_;
        break;
      }
      if (c != ',') fail("expected `,` or `" + std::string(1, close) + "` in entry " + key);
      ++pos_;
      if (peek() == close) continue;
      std::string field = lowercase(read_name());
      expect('=');
      std::string value = read_value();
      if (std::none_of(fields.begin(), fields.end(),
                       [&](const auto& f) { return f.first == field; })) {
        fields.emplace_back(std::move(field), std::move(value));
      }
    }
    entries_.push_back(make_entry(type, key, fields));
  }

  Entry make_entry(const std::string& type, const std::string& key,
                   const std::vector<std::pair<std::string, std::string>>& fields);
};

Kind kind_of(const std::string& type) {
  static const std::map<std::string, Kind> kinds = {
      {"article", Kind::Article},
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
      {"manual", Kind::Report},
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
  std::string v = lowercase(value);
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

Entry Reader::make_entry(const std::string& type, const std::string& key,
                         const std::vector<std::pair<std::string, std::string>>& raw) {
  std::map<std::string, std::string> f;
  std::map<std::string, std::string> names;
  for (const auto& [name, value] : raw) {
    if (name == "author" || name == "editor" || name == "translator") {
      names[name] = value;
    } else if (name == "url" || name == "doi" || name == "eprint") {
      f[name] = collapse_spaces(value);
    } else {
      f[name] = collapse_spaces(latex_to_unicode(value));
    }
  }
  Entry e(key, kind_of(type));
  e.title = field(f, {"title"});
  if (names.count("author")) e.authors = parse_names(names["author"]);
  if (names.count("editor")) e.editors = parse_names(names["editor"]);
  if (names.count("translator")) e.translators = parse_names(names["translator"]);
  e.date = date_of(f);
  auto publisher = field(f, {"publisher", "institution", "school", "organization"});
  auto location = field(f, {"location", "address"});
  if (publisher || location) e.publisher = entry::Publisher{publisher, location};
  if (auto v = field(f, {"volume"})) e.volume = numeric_of(*v);
  if (auto v = field(f, {"number", "issue"});
      v && (e.kind == Kind::Article || e.kind == Kind::Periodical)) {
    e.issue = numeric_of(*v);
  } else if (v) {
    e.serial_numbers["number"] = *v;
  }
  if (auto v = field(f, {"edition"})) e.edition = numeric_of(*v);
  e.page_range = field(f, {"pages"});
  e.doi = field(f, {"doi"});
  if (auto url = field(f, {"url"})) e.url = entry::parse_url(*url);
  e.isbn = field(f, {"isbn"});
  e.issn = field(f, {"issn"});
  e.abstract = field(f, {"abstract"});
  e.note = field(f, {"note", "addendum"});
  if (auto lang = field(f, {"langid"})) e.language = entry::parse_language(*lang);
  e.genre = field(f, {"type"});
  if (f.count("howpublished") && !e.publisher)
    e.publisher = entry::Publisher{f["howpublished"], std::nullopt};
  auto container = field(f, {"journaltitle", "journal", "booktitle", "maintitle"});
  if (container) {
    Kind parent_kind = e.kind == Kind::ConferencePaper                    ? Kind::Proceedings
                       : e.kind == Kind::Chapter || e.kind == Kind::Entry ? Kind::Book
                                                                          : Kind::Periodical;
    Entry parent("_parent_" + key, parent_kind);
    parent.title = container;
    if (auto series = field(f, {"series"})) {
      Entry grandparent("_grandparent_" + key, Kind::Anthology);
      grandparent.title = series;
      parent.parents.push_back(std::move(grandparent));
    }
    e.parents.push_back(std::move(parent));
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

std::string latex_to_unicode(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '{' || c == '}') {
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
    // as text (\emph{x} reads x).
    i = j;
    if (i < text.size() && text[i] == ' ') ++i;
  }
  return out;
}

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
    if (w + word.size() < text.size() && lowercase(text.substr(w, word.size())) == word &&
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
    if (von_start < von_end) p.prefix = non_empty(joined(words, von_start, von_end));
    p.name = joined(words, von_end, words.size());
    return p;
  }
  auto last_words = words_of(parts[0]);
  std::size_t von_end = 0;
  for (std::size_t i = 0; i + 1 < last_words.size(); ++i) {
    if (is_von(last_words[i])) von_end = i + 1;
  }
  if (von_end > 0) p.prefix = non_empty(joined(last_words, 0, von_end));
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
    if (name.empty() || lowercase(name) == "others") continue;
    Person p = person_of(name);
    if (!p.name.empty()) persons.push_back(std::move(p));
  }
  return persons;
}

std::variant<std::vector<Entry>, std::vector<BibError>> parse_bibtex(std::string_view text) {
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
