#include "mirvel/citer/processor.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "mirvel/citer/text_case.hpp"
#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/error.hpp"

namespace mirvel::citer::processor {
namespace {

using item::DateParts;
using item::DateValue;
using item::Item;
using item::Name;
using output::Formatting;
using style::Node;

// ---------------------------------------------------------------- locales

struct Term {
  std::string single;
  std::string multiple;
  std::string match;   // for ordinals: last-digit, last-two-digits, whole-number
  std::string gender;  // of a noun term: masculine or feminine
};

struct Locale {
  std::string language;
  std::map<std::string, Term> terms;  // name \x1f form \x1f gender-form
  std::map<std::string, Node> dates;  // by form
  std::optional<bool> punctuation_in_quote;
  std::optional<bool> limit_day_ordinals;
};

std::string term_key(std::string_view name, std::string_view form, std::string_view gender) {
  std::string key(name);
  key += '\x1f';
  key += form;
  key += '\x1f';
  key += gender;
  return key;
}

Locale read_locale(const Node& node) {
  Locale locale;
  locale.language = node.attr_or("lang", "");
  for (const auto& child : node.children) {
    if (child.name == "style-options") {
      if (auto v = child.attr("punctuation-in-quote")) locale.punctuation_in_quote = *v == "true";
      if (auto v = child.attr("limit-day-ordinals-to-day-1"))
        locale.limit_day_ordinals = *v == "true";
    } else if (child.name == "date") {
      locale.dates[child.attr_or("form", "text")] = child;
    } else if (child.name == "terms") {
      for (const auto& t : child.children) {
        if (t.name != "term") continue;
        Term term;
        const Node* single = t.child("single");
        const Node* multiple = t.child("multiple");
        term.single = single ? single->text : t.text;
        term.multiple = multiple ? multiple->text : term.single;
        term.match = t.attr_or("match", "");
        term.gender = t.attr_or("gender", "");
        locale.terms[term_key(t.attr_or("name", ""), t.attr_or("form", "long"),
                              t.attr_or("gender-form", ""))] = std::move(term);
      }
    }
  }
  return locale;
}

// The locales of a style in the order they are consulted.
class Locales {
 public:
  Locales(const style::Style& style, const LocaleSource& source, std::string_view language) {
    std::string lang(language);
    std::string primary = lang.substr(0, lang.find('-'));
    // In-style locales: the exact language, then its primary language, then
    // those without a language.
    for (const auto* wanted : {&lang, &primary}) {
      for (const auto& c : style.root.children) {
        if (c.name == "locale" && c.attr_or("lang", "") == *wanted)
          chain_.push_back(read_locale(c));
      }
    }
    for (const auto& c : style.root.children) {
      if (c.name == "locale" && !c.attr("lang")) chain_.push_back(read_locale(c));
    }
    for (const std::string& file_lang : {lang, std::string("en-US")}) {
      if (auto text = source(file_lang)) {
        chain_.push_back(read_locale(style::parse_xml(*text)));
      }
    }
  }

  const Term* term(std::string_view name, std::string_view form = "long",
                   std::string_view gender = "") const {
    static const std::map<std::string_view, std::vector<std::string_view>> fallbacks = {
        {"long", {"long"}},
        {"short", {"short", "long"}},
        {"verb", {"verb", "long"}},
        {"verb-short", {"verb-short", "verb", "long"}},
        {"symbol", {"symbol", "short", "long"}},
    };
    auto it = fallbacks.find(form);
    const auto& forms = it == fallbacks.end() ? fallbacks.at("long") : it->second;
    for (auto f : forms) {
      for (const auto& locale : chain_) {
        auto found = locale.terms.find(term_key(name, f, gender));
        if (found != locale.terms.end()) return &found->second;
        if (!gender.empty()) {
          found = locale.terms.find(term_key(name, f, ""));
          if (found != locale.terms.end()) return &found->second;
        }
      }
    }
    return nullptr;
  }

  // A term defined in exactly this form, without falling back to others.
  const Term* term_in_form(std::string_view name, std::string_view form) const {
    for (const auto& locale : chain_) {
      auto found = locale.terms.find(term_key(name, form, ""));
      if (found != locale.terms.end()) return &found->second;
    }
    return nullptr;
  }

  std::string term_text(std::string_view name, std::string_view form = "long",
                        bool plural = false) const {
    const Term* t = term(name, form);
    if (!t) return "";
    return plural ? t->multiple : t->single;
  }

  const Node* date_format(std::string_view form) const {
    for (const auto& locale : chain_) {
      auto it = locale.dates.find(std::string(form));
      if (it != locale.dates.end()) return &it->second;
    }
    return nullptr;
  }

  bool punctuation_in_quote() const {
    for (const auto& locale : chain_) {
      if (locale.punctuation_in_quote) return *locale.punctuation_in_quote;
    }
    return false;
  }

  bool limit_day_ordinals() const {
    for (const auto& locale : chain_) {
      if (locale.limit_day_ordinals) return *locale.limit_day_ordinals;
    }
    return false;
  }

 private:
  std::vector<Locale> chain_;
};

// ---------------------------------------------------------------- pieces

// A rendered piece: a leaf text or a list of pieces, with the formatting of
// its element, and a display mode or link target for whole blocks.
struct Piece {
  std::string text;
  std::vector<Piece> kids;
  Formatting fmt;
  std::string display;
  std::string url;
  bool leaf = false;
  bool nocase = false;            // text that text-case leaves alone
  bool quoted = false;            // set in quotes, outer or inner by nesting
  bool plain_decoration = false;  // formatting reset to normal
};

Piece leaf(std::string text) {
  Piece p;
  p.leaf = true;
  p.text = std::move(text);
  return p;
}

bool is_empty(const Piece& p) {
  if (p.leaf) return p.text.empty();
  for (const auto& k : p.kids) {
    if (!is_empty(k)) return false;
  }
  return true;
}

void append_plain(const Piece& p, std::string& out) {
  if (p.leaf) {
    out += p.text;
    return;
  }
  for (const auto& k : p.kids) append_plain(k, out);
}

std::string plain(const Piece& p) {
  std::string out;
  append_plain(p, out);
  return out;
}

Piece group_of(std::vector<Piece> kids) {
  Piece p;
  p.kids = std::move(kids);
  return p;
}

// Joins the non-empty pieces with a delimiter.
Piece join(std::vector<Piece> pieces, const std::string& delimiter) {
  Piece out;
  for (auto& p : pieces) {
    if (is_empty(p)) continue;
    if (!out.kids.empty() && !delimiter.empty()) out.kids.push_back(leaf(delimiter));
    out.kids.push_back(std::move(p));
  }
  return out;
}

// ---------------------------------------------------------------- helpers

bool is_punct(char c) {
  return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?';
}

enum class Meeting { KeepBoth, DropNext, ReplacePrevious };

// What happens when the punctuation `next` follows `previous`: the same
// mark once; a colon or period after a stronger mark goes; an
// exclamation or question mark replaces a colon or semicolon.
Meeting punctuation_meeting(char previous, char next) {
  auto strong = [](char c) { return c == ';' || c == '!' || c == '?'; };
  if (previous == next) return Meeting::DropNext;
  if (next == ':' && strong(previous)) return Meeting::DropNext;
  if (next == '.' && (previous == ':' || strong(previous))) return Meeting::DropNext;
  if ((next == '!' || next == '?') && (previous == ':' || previous == ';'))
    return Meeting::ReplacePrevious;
  return Meeting::KeepBoth;
}

// The mark at `at` of `before` meets the first character of `next`: one of
// them may go by the rule above.
void meet_punctuation(std::string& before, std::size_t at, std::string& next) {
  if (next.empty() || at >= before.size() || !is_punct(next[0]) || !is_punct(before[at])) return;
  switch (punctuation_meeting(before[at], next[0])) {
    case Meeting::KeepBoth:
      return;
    case Meeting::ReplacePrevious:
      before[at] = next[0];
      break;
    case Meeting::DropNext:
      break;
  }
  next.erase(0, 1);
}

// The last text of a piece, unless a closing quotation mark follows it.
std::string* last_text(Piece& p) {
  if (p.leaf) return p.text.empty() ? nullptr : &p.text;
  if (p.quoted) return nullptr;
  for (auto k = p.kids.rbegin(); k != p.kids.rend(); ++k) {
    if (is_empty(*k)) continue;
    return last_text(*k);
  }
  return nullptr;
}

// A suffix after content that ends in a nested element's suffix such as
// ". ": the two marks meet across the space ("Title. " + ". " is
// "Title. "), as they would without it. A delimiter or prefix before the
// space is not a suffix of the content and is left alone.
void meet_nested_suffix(Piece& content, std::string& suffix) {
  std::string* text = last_text(content);
  if (!text || text->back() != ' ') return;
  std::size_t at = text->find_last_not_of(' ');
  if (at != std::string::npos) meet_punctuation(*text, at, suffix);
}

void collect_case_texts(Piece& p, std::vector<text_case::CasePiece>& out, bool frozen = false) {
  frozen = frozen || p.nocase;
  if (p.leaf) {
    out.push_back(text_case::CasePiece{&p.text, frozen});
    return;
  }
  for (auto& k : p.kids) collect_case_texts(k, out, frozen);
}

// Field text with the inline markup CSL JSON allows: <i>, <b>, <sup>,
// <sub>, <sc>, small-caps, nocase and nodecor spans, and quotation marks
// (straight or curly, double or single) around a passage. A straight
// apostrophe that does not open or close a quotation becomes a typographic
// one. Markup that is not closed is text.
class RichText {
 public:
  // Without `curly_quotes`, typographic quotation marks are plain text.
  static Piece parse(std::string_view text, bool curly_quotes) {
    RichText r(text, curly_quotes);
    return r.run();
  }

 private:
  enum class Kind { Root, Tag, Double, Single };
  struct Tag {
    std::string_view open, close;
    void (*set)(Piece&);
  };
  struct Frame {
    Kind kind;
    const Tag* tag;
    std::string opener;
    Piece piece;
    std::string pending;
  };

  static const std::vector<Tag>& tags() {
    static const std::vector<Tag> all = {
        {"<i>", "</i>", [](Piece& p) { p.fmt.font_style = output::FontStyle::Italic; }},
        {"<b>", "</b>", [](Piece& p) { p.fmt.font_weight = output::FontWeight::Bold; }},
        // Superscripts, subscripts and small capitals keep their case.
        {"<sup>", "</sup>",
         [](Piece& p) {
           p.fmt.vertical_align = output::VerticalAlign::Superscript;
           p.nocase = true;
         }},
        {"<sub>", "</sub>",
         [](Piece& p) {
           p.fmt.vertical_align = output::VerticalAlign::Subscript;
           p.nocase = true;
         }},
        {"<sc>", "</sc>",
         [](Piece& p) {
           p.fmt.font_variant = output::FontVariant::SmallCaps;
           p.nocase = true;
         }},
        {"<span style=\"font-variant:small-caps;\">", "</span>",
         [](Piece& p) {
           p.fmt.font_variant = output::FontVariant::SmallCaps;
           p.nocase = true;
         }},
        {"<span class=\"nocase\">", "</span>", [](Piece& p) { p.nocase = true; }},
        {"<span class=\"nodecor\">", "</span>", [](Piece& p) { p.plain_decoration = true; }},
    };
    return all;
  }

  RichText(std::string_view text, bool curly_quotes) : text_(text), curly_quotes_(curly_quotes) {
    stack_.push_back(Frame{Kind::Root, nullptr, "", {}, ""});
  }

  std::string_view text_;
  bool curly_quotes_;
  std::vector<Frame> stack_;

  static bool opens_after(char c) {
    return c == ' ' || c == '(' || c == '[' || c == '{' || c == '-' || c == '/';
  }
  static bool closes_before(char c) {
    return c == ' ' || c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' ||
           c == ')' || c == ']' || c == '}' || c == '"' || c == '\'' || c == '<' || c == '-' ||
           c == '/';
  }

  // Whether the character before `i` allows a quotation to open there.
  bool opening_at(std::size_t i, std::size_t width) const {
    bool before = i == 0 || opens_after(text_[i - 1]) || is_quote_end(i);
    bool after = i + width < text_.size() && text_[i + width] != ' ';
    return before && after;
  }
  bool closing_at(std::size_t i, std::size_t width) const {
    bool before = i > 0 && text_[i - 1] != ' ';
    bool after = i + width >= text_.size() || closes_before(text_[i + width]) ||
                 static_cast<unsigned char>(text_[i + width]) == 0xE2;
    return before && after;
  }
  // A quotation mark just before `i` (a quote opening inside another).
  bool is_quote_end(std::size_t i) const {
    char c = text_[i - 1];
    if (c == '"' || c == '\'') return true;
    return i >= 3 && text_.substr(i - 3, 2) == "\xE2\x80";
  }

  void flush() {
    Frame& top = stack_.back();
    if (!top.pending.empty()) top.piece.kids.push_back(leaf(std::move(top.pending)));
    top.pending.clear();
  }

  void open(Kind kind, const Tag* tag, std::string opener) {
    flush();
    stack_.push_back(Frame{kind, tag, std::move(opener), {}, ""});
  }

  // Closes the innermost frame of the kind (and tag); frames opened inside
  // it and never closed fall back to text.
  bool close(Kind kind, const Tag* tag) {
    std::size_t at = stack_.size();
    while (at-- > 1) {
      if (stack_[at].kind == kind && (kind != Kind::Tag || stack_[at].tag->close == tag->close))
        break;
    }
    if (at == 0) return false;
    while (stack_.size() - 1 > at) fold();
    flush();
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    Piece wrapped;
    wrapped.kids.push_back(std::move(done.piece));
    if (kind == Kind::Tag) {
      done.tag->set(wrapped);
    } else {
      wrapped.quoted = true;
    }
    flush();
    stack_.back().piece.kids.push_back(std::move(wrapped));
    return true;
  }

  // An unclosed frame: its opener is text again and its content joins the
  // frame below.
  void fold() {
    flush();
    Frame done = std::move(stack_.back());
    stack_.pop_back();
    Frame& below = stack_.back();
    flush();
    std::string opener =
        done.kind == Kind::Single && done.opener == "'" ? "\xE2\x80\x99" : done.opener;
    below.piece.kids.push_back(leaf(opener));
    below.piece.kids.push_back(std::move(done.piece));
  }

  bool open_single() const {
    for (const auto& f : stack_) {
      if (f.kind == Kind::Single) return true;
    }
    return false;
  }
  bool open_double() const {
    for (const auto& f : stack_) {
      if (f.kind == Kind::Double) return true;
    }
    return false;
  }

  Piece run() {
    std::size_t i = 0;
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '<' && tag_at(i)) continue;
      if (c == '"') {
        if (open_double() && closing_at(i, 1)) {
          close(Kind::Double, nullptr);
        } else if (opening_at(i, 1)) {
          open(Kind::Double, nullptr, "\"");
        } else {
          stack_.back().pending += c;
        }
        ++i;
        continue;
      }
      if (c == '\'') {
        if (open_single() && closing_at(i, 1)) {
          close(Kind::Single, nullptr);
        } else if (opening_at(i, 1)) {
          open(Kind::Single, nullptr, "'");
        } else {
          stack_.back().pending += "\xE2\x80\x99";
        }
        ++i;
        continue;
      }
      if (!curly_quotes_ || static_cast<unsigned char>(c) != 0xE2) {
        stack_.back().pending += c;
        ++i;
        continue;
      }
      if (text_.substr(i, 3) == "\xE2\x80\x9C") {
        open(Kind::Double, nullptr, "\xE2\x80\x9C");
      } else if (text_.substr(i, 3) == "\xE2\x80\x9D" && open_double()) {
        close(Kind::Double, nullptr);
      } else if (text_.substr(i, 3) == "\xE2\x80\x98" && opening_at(i, 3)) {
        open(Kind::Single, nullptr, "\xE2\x80\x98");
      } else if (text_.substr(i, 3) == "\xE2\x80\x99" && open_single() && closing_at(i, 3)) {
        close(Kind::Single, nullptr);
      } else {
        stack_.back().pending += c;
        ++i;
        continue;
      }
      i += 3;
    }
    while (stack_.size() > 1) fold();
    flush();
    Piece out = std::move(stack_.back().piece);
    if (out.kids.size() == 1 && out.kids[0].leaf) return std::move(out.kids[0]);
    return out;
  }

  // Handles a tag at `i`, advancing past it; false when none is there.
  bool tag_at(std::size_t& i) {
    for (const auto& t : tags()) {
      if (text_.substr(i, t.open.size()) == t.open) {
        open(Kind::Tag, &t, std::string(t.open));
        i += t.open.size();
        return true;
      }
    }
    for (const auto& t : tags()) {
      if (text_.substr(i, t.close.size()) == t.close && close(Kind::Tag, &t)) {
        i += t.close.size();
        return true;
      }
    }
    return false;
  }
};

Piece rich_text(std::string_view text, bool curly_quotes = true) {
  return RichText::parse(text, curly_quotes);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The numeric test of CSL: numbers, optionally with letter affixes, joined
// by "-", "&", "," or "and".
bool is_numeric(std::string_view text) {
  return entry::parse_numeric(text).has_value();
}

long leading_number(std::string_view text) {
  long n = 0;
  bool seen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      seen = true;
      if (n > 100000000) break;
    } else if (seen) {
      break;
    }
  }
  return seen ? n : 0;
}

std::string roman(long n) {
  if (n <= 0 || n > 3999) return std::to_string(n);
  static const std::pair<int, const char*> table[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (auto [value, text] : table) {
    while (n >= value) {
      out += text;
      n -= value;
    }
  }
  return out;
}

// A number-like value cut into runs of letters and digits and the text
// between them; a run with a digit ("12", "S213") or of roman numerals
// counts as a number.
struct NumberToken {
  std::string text;
  bool word = false;
  bool numeric = false;
};

std::vector<NumberToken> number_tokens(std::string_view value) {
  std::vector<NumberToken> out;
  std::size_t i = 0;
  while (i < value.size()) {
    bool word = std::isalnum(static_cast<unsigned char>(value[i])) != 0;
    std::size_t start = i;
    while (i < value.size() && (std::isalnum(static_cast<unsigned char>(value[i])) != 0) == word)
      ++i;
    NumberToken t{std::string(value.substr(start, i - start)), word, false};
    if (word) {
      bool digits = t.text.find_first_of("0123456789") != std::string::npos;
      bool roman = t.text.find_first_not_of("ivxlcdm") == std::string::npos ||
                   t.text.find_first_not_of("IVXLCDM") == std::string::npos;
      t.numeric = digits || roman;
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::string trimmed(std::string_view text) {
  std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return "";
  std::size_t b = text.find_last_not_of(' ');
  return std::string(text.substr(a, b - a + 1));
}

bool is_range_separator(const std::string& separator) {
  return separator == "-" || separator == "\xE2\x80\x93" || separator == "\xE2\x80\x94";
}

// Between two numbers: a range or list separator ("-", ",", "&") or a
// connecting word ("and", "et"); an escaped hyphen "\-" joins one number.
bool is_plural_value(const std::string& value) {
  auto tokens = number_tokens(value);
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!tokens[i].numeric || tokens[i + 1].word) continue;
    std::string between = trimmed(tokens[i + 1].text);
    if (between.find('\\') != std::string::npos) continue;
    bool list = between == "," || between == "&" || is_range_separator(between);
    bool joined = tokens[i + 2].numeric;
    if (list && joined) return true;
    if (between == "," && i + 4 < tokens.size() && tokens[i + 2].word && !tokens[i + 2].numeric &&
        tokens[i + 4].numeric && trimmed(tokens[i + 3].text).empty()) {
      return true;  // "213, and 235"
    }
    if (between.empty() && tokens[i + 2].word && !tokens[i + 2].numeric && i + 4 < tokens.size() &&
        trimmed(tokens[i + 3].text).empty() && tokens[i + 4].numeric) {
      return true;  // "213 et 235"
    }
  }
  return false;
}

// ---------------------------------------------------------------- options

// Name options inherited from the style, citation or bibliography element.
using Options = std::map<std::string, std::string>;

const char* const NAME_OPTIONS[] = {"and",
                                    "delimiter-precedes-et-al",
                                    "delimiter-precedes-last",
                                    "et-al-min",
                                    "et-al-use-first",
                                    "et-al-use-last",
                                    "et-al-subsequent-min",
                                    "et-al-subsequent-use-first",
                                    "initialize",
                                    "initialize-with",
                                    "name-as-sort-order",
                                    "sort-separator",
                                    "name-form",
                                    "name-delimiter",
                                    "names-delimiter",
                                    "demote-non-dropping-particle",
                                    "initialize-with-hyphen"};

void inherit(Options& options, const Node* node) {
  if (!node) return;
  for (const char* name : NAME_OPTIONS) {
    if (auto v = node->attr(name)) options[name] = *v;
  }
}

// ---------------------------------------------------------------- state

struct ItemState {
  int citation_number = 0;
  int year_suffix = 0;           // 1 for "a"
  int add_names = 0;             // names shown beyond et-al-use-first
  std::vector<int> name_levels;  // per name position: 1 initials, 2 full given names
  bool disambiguate = false;     // the condition disambiguate="true"
};

enum class Mode { Citation, Bibliography, Sort };

struct Context {
  const Item* item = nullptr;
  const CiteItem* cite = nullptr;
  const ItemState* state = nullptr;
  Mode mode = Mode::Citation;
  Options options;
  CiteForm form = CiteForm::Normal;
  bool author_done = false;     // the first names have been met
  std::optional<Piece> author;  // those names, for AuthorOnly
  std::set<std::string> substituted;
  int vars_called = 0;
  int vars_rendered = 0;
  int depth = 0;
  // Subsequent-author-substitute: the names of the previous entry.
  const std::string* previous_names = nullptr;
  std::string* this_names = nullptr;
  const std::string* substitute_text = nullptr;
  std::string substitute_rule;
  bool sort_names_for_key = false;  // names in sort order with all parts
  bool sort_key_has_date = false;   // a date's key is digits, not a number
  // No text element renders the year suffix: it follows the first year.
  bool implicit_year_suffix = false;
  bool year_suffix_done = false;
};

class Engine {
 public:
  Engine(const style::Style& style, const Locales& locales) : style_(style), locales_(locales) {
    const Node& root = style.root;
    demote_ = root.attr_or("demote-non-dropping-particle", "display-and-sort");
    initialize_with_hyphen_ = root.attr_or("initialize-with-hyphen", "true") == "true";
    page_range_format_ = root.attr_or("page-range-format", "");
    inherit(style_options_, &root);
  }

  Piece render_layout(const Node& layout, Context& ctx) { return render_children(layout, ctx, ""); }

  const Locales& locales() const { return locales_; }
  const Options& style_options() const { return style_options_; }

  // The children joined by the delimiter; the elements of the branch a
  // choose takes count as children of their own.
  Piece render_children(const Node& node, Context& ctx, const std::string& delimiter) {
    std::vector<Piece> pieces;
    render_into(node, ctx, pieces);
    return join(std::move(pieces), delimiter);
  }

  void render_into(const Node& node, Context& ctx, std::vector<Piece>& pieces) {
    for (const auto& c : node.children) {
      if (c.name != "choose") {
        pieces.push_back(render(c, ctx));
        continue;
      }
      for (const auto& branch : c.children) {
        if (branch.name == "else" || test(branch, ctx)) {
          render_into(branch, ctx, pieces);
          break;
        }
      }
    }
  }

  Piece render(const Node& node, Context& ctx) {
    if (++ctx.depth > 200) throw velmora::Failure("CSL macros call themselves");
    Piece p = dispatch(node, ctx);
    --ctx.depth;
    return p;
  }

 private:
  const style::Style& style_;
  const Locales& locales_;
  std::string demote_;
  bool initialize_with_hyphen_ = true;
  std::string page_range_format_;
  Options style_options_;

  Piece dispatch(const Node& node, Context& ctx) {
    const std::string& n = node.name;
    if (n == "text") return render_text(node, ctx);
    if (n == "group") return render_group(node, ctx);
    if (n == "choose") return render_choose(node, ctx);
    if (n == "names") return render_names(node, ctx);
    if (n == "date") return render_date(node, ctx);
    if (n == "number") return render_number(node, ctx);
    if (n == "label") return render_label(node, ctx, "");
    return {};
  }

  // ------------------------------------------------------------ variables

 public:
  // Whether a text element under the node (macros followed) renders the
  // year-suffix variable.
  bool renders_year_suffix(const Node& node, int depth = 0) const {
    if (depth > 50) return false;
    if (node.name == "text") {
      if (node.attr_or("variable", "") == "year-suffix") return true;
      if (auto m = node.attr("macro")) {
        const Node* macro = style_.macro(*m);
        return macro && renders_year_suffix(*macro, depth + 1);
      }
    }
    for (const auto& c : node.children) {
      if (renders_year_suffix(c, depth + 1)) return true;
    }
    return false;
  }

 private:
  std::string variable(const std::string& name, Context& ctx, bool short_form = false) {
    if (ctx.substituted.count(name)) return "";
    if (name == "locator") return ctx.cite ? ctx.cite->locator : "";
    if (name == "citation-number") {
      return ctx.state && ctx.state->citation_number ? std::to_string(ctx.state->citation_number)
                                                     : "";
    }
    if (name == "year-suffix") {
      return ctx.state && ctx.state->year_suffix ? year_suffix_text(ctx.state->year_suffix) : "";
    }
    const auto& vars = ctx.item->variables;
    if (name == "page-first" && !vars.count(name)) {
      // The first page of the page range.
      auto page = vars.find("page");
      if (page == vars.end()) return "";
      auto tokens = number_tokens(trimmed(page->second));
      return tokens.empty() || !tokens[0].word ? "" : tokens[0].text;
    }
    if (short_form) {
      auto it = vars.find(name + "-short");
      if (it != vars.end()) return it->second;
      if (name == "container-title") {
        it = vars.find("journalAbbreviation");
        if (it != vars.end()) return it->second;
      }
    }
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  }

 public:
  // The letters of the n-th year suffix: "a" to "z", then "aa".
  static std::string year_suffix_text(int n) {
    std::string out;
    while (n > 0) {
      --n;
      out.insert(out.begin(), static_cast<char>('a' + n % 26));
      n /= 26;
    }
    return out;
  }

 private:
  bool has_variable(const std::string& name, Context& ctx) {
    if (ctx.item->names.count(name)) return !ctx.item->names.at(name).empty();
    if (ctx.item->dates.count(name)) return true;
    return !variable(name, ctx).empty();
  }

  // ------------------------------------------------------------ formatting

 public:
  // The formatting attributes of an element (a layout's too).
  static Formatting formatting_of(const Node& node) {
    Formatting f;
    if (auto v = node.attr("font-style")) {
      f.font_style =
          *v == "italic" || *v == "oblique" ? output::FontStyle::Italic : output::FontStyle::Normal;
    }
    if (auto v = node.attr("font-variant")) {
      f.font_variant =
          *v == "small-caps" ? output::FontVariant::SmallCaps : output::FontVariant::Normal;
    }
    if (auto v = node.attr("font-weight")) {
      f.font_weight = *v == "bold"    ? output::FontWeight::Bold
                      : *v == "light" ? output::FontWeight::Light
                                      : output::FontWeight::Normal;
    }
    if (auto v = node.attr("text-decoration")) {
      f.text_decoration =
          *v == "underline" ? output::TextDecoration::Underline : output::TextDecoration::None;
    }
    if (auto v = node.attr("vertical-align")) {
      f.vertical_align = *v == "sup"   ? output::VerticalAlign::Superscript
                         : *v == "sub" ? output::VerticalAlign::Subscript
                                       : output::VerticalAlign::Baseline;
    }
    return f;
  }

 private:
  static void strip_periods(Piece& p) {
    if (p.leaf) {
      p.text.erase(std::remove(p.text.begin(), p.text.end(), '.'), p.text.end());
      return;
    }
    for (auto& k : p.kids) strip_periods(k);
  }

  // Applies text-case, strip-periods, quotes, formatting, affixes and
  // display of an element to its rendered content.
  Piece decorate(Piece content, const Node& node, Context& ctx) {
    if (is_empty(content)) return {};
    if (node.attr_or("strip-periods", "false") == "true") strip_periods(content);
    if (auto tc = node.attr("text-case")) {
      std::vector<text_case::CasePiece> texts;
      collect_case_texts(content, texts);
      text_case::apply(texts, *tc, ctx.item ? language(ctx) : "");
    }
    Piece inner;
    if (node.attr_or("quotes", "false") == "true") {
      inner.kids.push_back(std::move(content));
      inner.quoted = true;
    } else {
      inner = std::move(content);
    }
    Formatting f = formatting_of(node);
    if (f != Formatting{}) {
      Piece wrapped;
      wrapped.fmt = f;
      wrapped.kids.push_back(std::move(inner));
      inner = std::move(wrapped);
    }
    std::string prefix = node.attr_or("prefix", "");
    std::string suffix = node.attr_or("suffix", "");
    meet_nested_suffix(inner, suffix);
    Piece out;
    if (!prefix.empty()) out.kids.push_back(leaf(prefix));
    out.kids.push_back(std::move(inner));
    if (!suffix.empty()) out.kids.push_back(leaf(suffix));
    if (auto d = node.attr("display")) out.display = *d;
    return out;
  }

  std::string language(Context& ctx) {
    auto it = ctx.item->variables.find("language");
    return it == ctx.item->variables.end() ? std::string() : it->second;
  }

  // ------------------------------------------------------------ text

  Piece text_piece(std::string text, const std::string& variable_name) {
    Piece p = rich_text(text);
    if (variable_name == "URL" || variable_name == "DOI") {
      Piece link = leaf(text);
      link.url =
          variable_name == "DOI" && text.rfind("http", 0) != 0 ? "https://doi.org/" + text : text;
      return link;
    }
    return p;
  }

  Piece render_text(const Node& node, Context& ctx) {
    Piece content;
    if (auto var = node.attr("variable")) {
      // The year suffix is the processor's own: without one, it does not
      // make its group an empty one.
      if (*var != "year-suffix") ++ctx.vars_called;
      bool short_form = node.attr_or("form", "long") == "short";
      std::string value = variable(*var, ctx, short_form);
      if (*var == "page" && !value.empty()) value = format_ranges(value, true);
      if (*var == "locator" && !value.empty()) {
        bool pages = !ctx.cite || ctx.cite->label.empty() || ctx.cite->label == "page";
        value = format_ranges(value, pages);
      }
      if (value.empty()) return {};
      if (*var == "year-suffix") ++ctx.vars_called;
      ++ctx.vars_rendered;
      if (*var == "citation-number" || *var == "year-suffix" || *var == "locator") {
        content = leaf(value);
        content.nocase = true;
      } else {
        content = text_piece(value, *var);
      }
    } else if (auto macro = node.attr("macro")) {
      const Node* m = style_.macro(*macro);
      if (!m) return {};
      content = suppressible(*m, ctx, "");
    } else if (auto term = node.attr("term")) {
      bool plural = node.attr_or("plural", "false") == "true";
      content = leaf(locales_.term_text(*term, node.attr_or("form", "long"), plural));
    } else if (auto value = node.attr("value")) {
      content = rich_text(*value);
    }
    return decorate(std::move(content), node, ctx);
  }

  // ------------------------------------------------------------ group

  Piece render_group(const Node& node, Context& ctx) {
    return decorate(suppressible(node, ctx, node.attr_or("delimiter", "")), node, ctx);
  }

  // The children of a group or macro, suppressed when they call variables
  // and all of them are empty. Content that renders, even a term alone,
  // counts as one rendered variable for the parent: a macro that always
  // prints "n.d." keeps the group around it.
  Piece suppressible(const Node& node, Context& ctx, const std::string& delimiter) {
    int called = ctx.vars_called;
    int rendered = ctx.vars_rendered;
    Piece content = render_children(node, ctx, delimiter);
    bool called_any = ctx.vars_called > called;
    bool rendered_any = ctx.vars_rendered > rendered;
    if (called_any && !rendered_any) return {};
    if (rendered_any || !is_empty(content)) {
      ctx.vars_called = called + 1;
      ctx.vars_rendered = rendered + 1;
    }
    return content;
  }

  // ------------------------------------------------------------ choose

  Piece render_choose(const Node& node, Context& ctx) {
    for (const auto& branch : node.children) {
      if (branch.name == "else" || test(branch, ctx)) return render_children(branch, ctx, "");
    }
    return {};
  }

  bool test(const Node& branch, Context& ctx) {
    std::string match = branch.attr_or("match", "all");
    std::vector<bool> results;
    auto each = [&](const char* attr, auto&& check) {
      if (auto v = branch.attr(attr)) {
        for (const auto& word : split_words(*v)) results.push_back(check(word));
      }
    };
    each("type", [&](const std::string& t) { return ctx.item->type == t; });
    each("variable", [&](const std::string& v) { return has_variable(v, ctx); });
    each("is-numeric", [&](const std::string& v) { return is_numeric(variable(v, ctx)); });
    each("is-uncertain-date", [&](const std::string& v) {
      auto it = ctx.item->dates.find(v);
      return it != ctx.item->dates.end() && it->second.circa;
    });
    each("locator", [&](const std::string& v) {
      if (!ctx.cite || ctx.cite->locator.empty()) return false;
      std::string label = ctx.cite->label.empty() ? "page" : ctx.cite->label;
      return label == v || (v == "sub-verbo" && label == "sub verbo");
    });
    each("position", [&](const std::string& v) { return v == "first"; });
    if (auto v = branch.attr("disambiguate")) {
      results.push_back((*v == "true") == (ctx.state && ctx.state->disambiguate));
    }
    if (results.empty()) return false;
    if (match == "any") return std::find(results.begin(), results.end(), true) != results.end();
    if (match == "none") return std::find(results.begin(), results.end(), true) == results.end();
    return std::find(results.begin(), results.end(), false) == results.end();
  }

  // ------------------------------------------------------------ numbers

  std::string ordinal(long n, bool long_form, const std::string& gender) {
    if (long_form && n >= 1 && n <= 10) {
      char key[32];
      std::snprintf(key, sizeof key, "long-ordinal-%02ld", n);
      if (const Term* t = locales_.term(key, "long", gender)) return t->single;
    }
    std::string suffix;
    char key[32];
    std::snprintf(key, sizeof key, "ordinal-%02ld", n % 100);
    const Term* two = locales_.term(key, "long", gender);
    if (n % 100 >= 10 && two && (two->match != "whole-number" || n < 100)) {
      suffix = two->single;
    } else {
      std::snprintf(key, sizeof key, "ordinal-%02ld", n % 10);
      const Term* one = locales_.term(key, "long", gender);
      bool fits = one && (one->match != "last-two-digits" || n % 100 == n % 10) &&
                  (one->match != "whole-number" || n == n % 10);
      if (fits) {
        suffix = one->single;
      } else if (const Term* general = locales_.term("ordinal", "long", gender)) {
        suffix = general->single;
      }
    }
    return std::to_string(n) + suffix;
  }

  // The gender of the term named like the variable picks the ordinal form.
  std::string gender_of(const std::string& variable_name) {
    for (const char* form : {"long", "short"}) {
      if (const Term* t = locales_.term(variable_name, form)) return t->gender;
    }
    return "";
  }

  // Renders each number of a numeric value in a form, keeping the
  // separators between them.
  std::string format_numbers(const std::string& value, const std::string& form,
                             const std::string& gender) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
      if (value[i] >= '0' && value[i] <= '9') {
        std::size_t start = i;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
        long n = std::stol(value.substr(start, std::min<std::size_t>(i - start, 9)));
        bool letters_follow =
            i < value.size() && std::isalpha(static_cast<unsigned char>(value[i]));
        if (letters_follow || form == "numeric") {
          out += value.substr(start, i - start);
        } else if (form == "ordinal" || form == "long-ordinal") {
          out += ordinal(n, form == "long-ordinal", gender);
        } else if (form == "roman") {
          out += roman(n);
        } else {
          out += value.substr(start, i - start);
        }
      } else if (value[i] == '-') {
        out += "\xE2\x80\x93";
        ++i;
        while (i < value.size() && value[i] == ' ') ++i;
      } else if (value[i] == ',' || value[i] == '&') {
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += value[i] == ',' ? ", " : " & ";
        ++i;
        while (i < value.size() && value[i] == ' ') ++i;
      } else {
        out += value[i++];
      }
    }
    return out;
  }

  Piece render_number(const Node& node, Context& ctx) {
    std::string var = node.attr_or("variable", "");
    ++ctx.vars_called;
    std::string value = variable(var, ctx);
    if (value.empty()) return {};
    ++ctx.vars_rendered;
    std::string form = node.attr_or("form", "numeric");
    Piece content;
    if (is_numeric(value)) {
      content = leaf(format_numbers(value, form, gender_of(var)));
    } else {
      content = rich_text(value);
    }
    return decorate(std::move(content), node, ctx);
  }

  // ------------------------------------------------------------ labels

  Piece render_label(const Node& node, Context& ctx, const std::string& names_variable) {
    std::string var = names_variable.empty() ? node.attr_or("variable", "") : names_variable;
    std::string form = node.attr_or("form", "long");
    std::string plural_rule = node.attr_or("plural", "contextual");
    bool plural = false;
    std::string term_name = var;
    if (!names_variable.empty()) {
      plural = ctx.item->names.count(var) && ctx.item->names.at(var).size() > 1;
    } else {
      std::string value;
      if (var == "locator") {
        if (!ctx.cite || ctx.cite->locator.empty()) return {};
        value = ctx.cite->locator;
        term_name = ctx.cite->label.empty() ? "page" : ctx.cite->label;
      } else {
        value = variable(var, ctx);
        if (value.empty()) return {};
        if (var == "number-of-pages" || var == "number-of-volumes") {
          plural = leading_number(value) > 1;
        }
      }
      if (var != "number-of-pages" && var != "number-of-volumes") plural = is_plural_value(value);
    }
    if (plural_rule == "always") plural = true;
    if (plural_rule == "never") plural = false;
    std::string text = locales_.term_text(term_name, form, plural);
    return decorate(leaf(text), node, ctx);
  }

  // ------------------------------------------------------------ pages

  // Ranges between two numbers become ranges with the locale's delimiter
  // (and, for pages, the style's page-range format); an escaped hyphen
  // "\-" is a plain hyphen; "&" is the "and" symbol of the locale.
  std::string format_ranges(const std::string& value, bool pages) {
    auto tokens = number_tokens(trimmed(value));
    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const NumberToken& t = tokens[i];
      if (t.word) {
        out += t.text;
        continue;
      }
      std::string between = trimmed(t.text);
      bool range = i > 0 && i + 1 < tokens.size() && tokens[i - 1].numeric &&
                   tokens[i + 1].numeric && is_range_separator(between);
      if (range) {
        std::string last = tokens[i + 1].text;
        std::string first = tokens[i - 1].text;
        out.erase(out.size() - first.size());
        out += pages ? range_of(first, last) : first + "\xE2\x80\x93" + last;
        ++i;
        continue;
      }
      std::string text = t.text;
      for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
      if (between == "&") {
        const Term* symbol = locales_.term_in_form("and", "symbol");
        text = " " + (symbol ? symbol->single : std::string("&")) + " ";
      }
      out += text;
    }
    return out;
  }

  std::string range_of(const std::string& first, const std::string& last) {
    std::string delimiter = locales_.term_text("page-range-delimiter");
    if (delimiter.empty()) delimiter = "\xE2\x80\x93";
    if (!is_digits(first) || !is_digits(last) || page_range_format_.empty()) {
      return first + delimiter + last;
    }
    std::string l = last;
    if (l.size() < first.size()) l = first.substr(0, first.size() - l.size()) + l;  // expand first
    const std::string& f = first;
    if (page_range_format_ == "expanded") return f + delimiter + l;
    auto minimal = [&](std::size_t keep) {
      if (f.size() != l.size()) return l;
      std::size_t common = 0;
      while (common < f.size() && f[common] == l[common]) ++common;
      std::size_t digits = f.size() - common;
      if (digits < keep) digits = std::min(keep, l.size());
      return l.substr(l.size() - digits);
    };
    if (page_range_format_ == "minimal") return f + delimiter + minimal(1);
    if (page_range_format_ == "minimal-two") return f + delimiter + minimal(2);
    if (page_range_format_ == "chicago" || page_range_format_ == "chicago-15" ||
        page_range_format_ == "chicago-16") {
      long n = std::stol(f.substr(0, std::min<std::size_t>(f.size(), 9)));
      if (n < 100 || n % 100 == 0) return f + delimiter + l;
      if (n % 100 < 10) return f + delimiter + minimal(1);
      if (page_range_format_ != "chicago-16" && f.size() == 4 && minimal(1).size() >= 3) {
        return f + delimiter + l;
      }
      return f + delimiter + minimal(2);
    }
    return f + delimiter + l;
  }

  // ------------------------------------------------------------ dates

  std::string month_term(int month, const std::string& form) {
    char key[16];
    std::snprintf(key, sizeof key, "month-%02d", month);
    return locales_.term_text(key, form == "short" ? "short" : "long");
  }

  Piece date_part(const Node& part, const DateParts& date, Context& ctx) {
    std::string name = part.attr_or("name", "");
    std::string form = part.attr_or("form", name == "year"    ? "long"
                                            : name == "month" ? "long"
                                                              : "numeric");
    std::string text;
    if (name == "year") {
      if (!date.has_year) return {};
      int year = date.year;
      if (year < 0) {
        text = std::to_string(-year) + locales_.term_text("bc");
      } else if (year < 1000 && year > 0) {
        text = std::to_string(year) + locales_.term_text("ad");
      } else {
        text = form == "short" ? std::to_string(year % 100) : std::to_string(year);
        if (form == "short" && year % 100 < 10) text = "0" + text;
      }
      if (ctx.implicit_year_suffix && !ctx.year_suffix_done && ctx.state &&
          ctx.state->year_suffix) {
        text += year_suffix_text(ctx.state->year_suffix);
        ctx.year_suffix_done = true;
      }
    } else if (name == "month") {
      if (date.month == 0 && date.season == 0) return {};
      if (date.month == 0) {
        text = locales_.term_text("season-0" + std::to_string(date.season));
      } else if (form == "numeric") {
        text = std::to_string(date.month);
      } else if (form == "numeric-leading-zeros") {
        text = (date.month < 10 ? "0" : "") + std::to_string(date.month);
      } else {
        text = month_term(date.month, form);
      }
    } else if (name == "day") {
      if (date.day == 0) return {};
      if (form == "numeric-leading-zeros") {
        text = (date.day < 10 ? "0" : "") + std::to_string(date.day);
      } else if (form == "ordinal" && (!locales_.limit_day_ordinals() || date.day == 1)) {
        text = ordinal(date.day, false, "");
      } else {
        text = std::to_string(date.day);
      }
    }
    Piece p = leaf(text);
    return decorate(std::move(p), part, ctx);
  }

  // The date-part elements to render: the locale's for a localized date
  // (with the style's overrides), or the element's own.
  std::vector<Node> date_parts_of(const Node& node) {
    auto form = node.attr("form");
    if (!form) {
      std::vector<Node> parts;
      for (const auto& c : node.children) {
        if (c.name == "date-part") parts.push_back(c);
      }
      return parts;
    }
    const Node* format = locales_.date_format(*form);
    if (!format) return {};
    std::string wanted = node.attr_or("date-parts", "year-month-day");
    std::vector<Node> parts;
    for (const auto& c : format->children) {
      if (c.name != "date-part") continue;
      std::string name = c.attr_or("name", "");
      if (name == "day" && wanted != "year-month-day") continue;
      if (name == "month" && wanted == "year") continue;
      Node part = c;
      for (const auto& o : node.children) {
        if (o.name != "date-part" || o.attr_or("name", "") != name) continue;
        for (const auto& [k, v] : o.attributes) {
          if (k == "prefix" || k == "suffix") continue;
          bool replaced = false;
          for (auto& [pk, pv] : part.attributes) {
            if (pk == k) {
              pv = v;
              replaced = true;
            }
          }
          if (!replaced) part.attributes.emplace_back(k, v);
        }
      }
      parts.push_back(std::move(part));
    }
    return parts;
  }

  Piece render_one_date(const std::vector<Node>& parts, const DateParts& date, Context& ctx,
                        const std::string& delimiter) {
    std::vector<Piece> pieces;
    for (const auto& part : parts) pieces.push_back(date_part(part, date, ctx));
    return join(std::move(pieces), delimiter);
  }

  Piece render_date(const Node& node, Context& ctx) {
    std::string var = node.attr_or("variable", "");
    ++ctx.vars_called;
    if (ctx.substituted.count(var)) return {};
    auto it = ctx.item->dates.find(var);
    if (it == ctx.item->dates.end()) return {};
    const DateValue& value = it->second;
    Piece content;
    const Node* format = node.attr("form") ? locales_.date_format(*node.attr("form")) : nullptr;
    std::string delimiter =
        format ? format->attr_or("delimiter", "") : node.attr_or("delimiter", "");
    if (!value.literal.empty() && value.parts.empty()) {
      content = leaf(value.literal);
    } else if (value.parts.empty() || !value.parts[0].has_year) {
      return {};
    } else {
      auto parts = date_parts_of(node);
      if (ctx.mode == Mode::Sort) {
        auto shows = [&](const char* name) {
          return std::any_of(parts.begin(), parts.end(),
                             [&](const Node& part) { return part.attr_or("name", "") == name; });
        };
        content = leaf(sort_key_of(value, shows("month"), shows("day")));
        ctx.sort_key_has_date = true;
      } else if (value.parts.size() == 1 || same_date(value.parts[0], value.parts[1])) {
        content = render_one_date(parts, value.parts[0], ctx, delimiter);
      } else {
        content = render_range(parts, value.parts[0], value.parts[1], ctx, delimiter);
      }
    }
    // A date whose parts are all absent (a month of a year-only date) is
    // empty for its group.
    if (is_empty(content)) return {};
    ++ctx.vars_rendered;
    // A year suffix follows the first year of the date when no text variable
    // renders it.
    return decorate(std::move(content), node, ctx);
  }

  static bool same_date(const DateParts& a, const DateParts& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.season == b.season;
  }

  Piece render_range(const std::vector<Node>& all_parts, const DateParts& a, const DateParts& b,
                     Context& ctx, const std::string& delimiter) {
    // Parts that neither date has play no part in the range.
    std::vector<Node> parts;
    for (const auto& p : all_parts) {
      std::string name = p.attr_or("name", "");
      if (name == "day" && a.day == 0 && b.day == 0) continue;
      if (name == "month" && a.month == 0 && b.month == 0 && a.season == 0 && b.season == 0)
        continue;
      parts.push_back(p);
    }
    // The largest part that differs decides which parts are shared.
    std::string largest = a.year != b.year                               ? "year"
                          : (a.month != b.month || a.season != b.season) ? "month"
                                                                         : "day";
    std::string range_delimiter = "\xE2\x80\x93";
    for (const auto& p : parts) {
      if (p.attr_or("name", "") == largest)
        range_delimiter = p.attr_or("range-delimiter", range_delimiter);
    }
    if (!b.has_year) {
      // An open range: "1987–".
      return group_of({render_one_date(parts, a, ctx, delimiter), leaf(range_delimiter)});
    }
    if (largest == "year") {
      Piece first = render_one_date(parts, a, ctx, delimiter);
      Piece second = render_one_date(parts, b, ctx, delimiter);
      return group_of({std::move(first), leaf(range_delimiter), std::move(second)});
    }
    // Render the differing parts of both dates around the delimiter, the
    // shared ones once.
    auto differs = [&](const std::string& name) {
      if (largest == "month") return name == "month" || name == "day";
      return name == "day";
    };
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < parts.size()) {
      if (!differs(parts[i].attr_or("name", ""))) {
        pieces.push_back(date_part(parts[i], a, ctx));
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < parts.size() && differs(parts[j].attr_or("name", ""))) ++j;
      std::vector<Node> run(parts.begin() + static_cast<long>(i),
                            parts.begin() + static_cast<long>(j));
      // The affixes at the run's edges go outside the range.
      Node first_node = run.front();
      Node last_node = run.back();
      std::string outer_prefix = first_node.attr_or("prefix", "");
      std::string outer_suffix = last_node.attr_or("suffix", "");
      auto strip = [](std::vector<Node>& nodes, bool front) {
        Node& n = front ? nodes.front() : nodes.back();
        for (auto& [k, v] : n.attributes) {
          if (k == (front ? "prefix" : "suffix")) v.clear();
        }
      };
      strip(run, true);
      strip(run, false);
      Piece left = render_one_date(run, a, ctx, delimiter);
      Piece right = render_one_date(run, b, ctx, delimiter);
      pieces.push_back(group_of({leaf(outer_prefix), std::move(left), leaf(range_delimiter),
                                 std::move(right), leaf(outer_suffix)}));
      i = j;
    }
    return join(std::move(pieces), delimiter);
  }

 public:
  // The sort key of a date: fixed-width digits, years before the common
  // era first. A date element in a macro keys only on the parts it shows
  // (`with_month`, `with_day`).
  static std::string sort_key_of(const DateValue& value, bool with_month = true,
                                 bool with_day = true) {
    if (value.parts.empty()) return value.literal;
    auto key_of = [&](const DateParts& d) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%c%09d%02d%02d", d.year < 0 ? '0' : '1',
                    d.year < 0 ? 1000000000 + d.year : d.year, with_month ? d.month : 0,
                    with_day ? d.day : 0);
      return std::string(buf);
    };
    std::string key = key_of(value.parts[0]);
    if (value.parts.size() > 1) key += key_of(value.parts[1]);
    return key;
  }

 private:
  // ------------------------------------------------------------ names

  struct NameOptions {
    std::string and_;
    std::string delimiter = ", ";
    std::string delimiter_precedes_et_al = "contextual";
    std::string delimiter_precedes_last = "contextual";
    int et_al_min = 0;
    int et_al_use_first = 0;
    bool et_al_use_last = false;
    std::string form = "long";
    bool initialize = true;
    std::optional<std::string> initialize_with;
    std::string name_as_sort_order;
    std::string sort_separator = ", ";
    const Node* family = nullptr;
    const Node* given = nullptr;
    const Node* name_node = nullptr;
  };

  NameOptions name_options(const Node* name_node, Context& ctx) {
    Options o = ctx.options;
    if (name_node) {
      for (const auto& [k, v] : name_node->attributes) o[k] = v;
    }
    NameOptions n;
    auto get = [&](const char* key) -> const std::string* {
      auto it = o.find(key);
      return it == o.end() ? nullptr : &it->second;
    };
    if (auto v = get("and")) n.and_ = *v;
    if (auto v = get("name-delimiter")) n.delimiter = *v;
    if (name_node && name_node->attr("delimiter")) n.delimiter = *name_node->attr("delimiter");
    if (auto v = get("delimiter-precedes-et-al")) n.delimiter_precedes_et_al = *v;
    if (auto v = get("delimiter-precedes-last")) n.delimiter_precedes_last = *v;
    if (auto v = get("et-al-min")) n.et_al_min = std::atoi(v->c_str());
    if (auto v = get("et-al-use-first")) n.et_al_use_first = std::atoi(v->c_str());
    if (auto v = get("et-al-use-last")) n.et_al_use_last = *v == "true";
    if (auto v = get("name-form")) n.form = *v;
    if (name_node && name_node->attr("form")) n.form = *name_node->attr("form");
    if (auto v = get("initialize")) n.initialize = *v == "true";
    if (auto v = get("initialize-with")) n.initialize_with = *v;
    if (auto v = get("name-as-sort-order")) n.name_as_sort_order = *v;
    if (auto v = get("sort-separator")) n.sort_separator = *v;
    n.name_node = name_node;
    if (name_node) {
      for (const auto& c : name_node->children) {
        if (c.name == "name-part" && c.attr_or("name", "") == "family") n.family = &c;
        if (c.name == "name-part" && c.attr_or("name", "") == "given") n.given = &c;
      }
    }
    return n;
  }

  // The given name with initials: a word followed by a period ("Ph.") or
  // of one letter is an initial already and keeps its letters; other words
  // become their initial when `initialize` is set and stay whole otherwise.
  // Each initial is followed by `with`; whole words and lower-case words
  // ("de") stand apart with spaces. Hyphenated parts stay joined ("J.-P."),
  // without the hyphen when the style says so; a lower-case part after a
  // hyphen ("Guo-ping") has no initial of its own.
  std::string initialize_given(const std::string& given, const std::string& with, bool initialize) {
    std::string out;
    auto trim_end = [&] {
      while (!out.empty() && out.back() == ' ') out.pop_back();
    };
    auto add_word = [&](const std::string& word) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      out += word + " ";
    };
    std::size_t i = 0;
    char separator = ' ';  // the separator before the current word
    while (i < given.size()) {
      std::size_t end = given.find_first_of(" .-", i);
      if (end == std::string::npos) end = given.size();
      if (end == i) {
        if (given[i] != '.') separator = given[i];
        ++i;
        continue;
      }
      std::string word = given.substr(i, end - i);
      bool abbreviated = end < given.size() && given[end] == '.';
      bool hyphenated = separator == '-' && !out.empty();
      bool lower = text_case::starts_lower(word);
      bool initial =
          !lower && (abbreviated || initialize || text_case::code_point_count(word) == 1);
      i = end;
      separator = ' ';
      if (lower && hyphenated && initialize) continue;
      if (hyphenated && (initialize_with_hyphen_ || !initial)) {
        trim_end();
        out += '-';
      }
      if (!initial) {
        if (hyphenated) {
          out += word + " ";
        } else {
          add_word(word);
        }
        continue;
      }
      out += (abbreviated || text_case::code_point_count(word) == 1 ? word
                                                                    : text_case::initial_of(word)) +
             with;
    }
    trim_end();
    return out;
  }

  static bool is_cjk(const std::string& text) {
    for (unsigned char c : text) {
      if (c >= 0xE3 && c <= 0xED) return true;
    }
    return false;
  }

  // A name part with the formatting and text case of its name-part
  // element; the element's affixes are added around whole groups of parts.
  Piece name_part(std::string text, const Node* part, Context& ctx) {
    if (text.empty()) return {};
    Piece p = leaf(std::move(text));
    if (!part) return p;
    Node bare = *part;
    std::erase_if(bare.attributes,
                  [](const auto& a) { return a.first == "prefix" || a.first == "suffix"; });
    return decorate(std::move(p), bare, ctx);
  }

  static Piece with_part_affixes(Piece p, const Node* part) {
    if (!part || is_empty(p)) return p;
    return group_of(
        {leaf(part->attr_or("prefix", "")), std::move(p), leaf(part->attr_or("suffix", ""))});
  }

  // Joins name parts with spaces, except after a particle that ends in an
  // apostrophe or a hyphen ("d’Aubignac", "al-One").
  static Piece join_name_parts(std::vector<Piece> parts) {
    Piece out;
    std::string before;
    for (auto& p : parts) {
      if (is_empty(p)) continue;
      bool glued =
          before.ends_with("\xE2\x80\x99") || before.ends_with("'") || before.ends_with("-");
      if (!out.kids.empty() && !glued) out.kids.push_back(leaf(" "));
      before = plain(p);
      out.kids.push_back(std::move(p));
    }
    return out;
  }

  static std::string typographic_apostrophes(std::string text) {
    std::string out;
    for (char c : text) {
      if (c == '\'') {
        out += "\xE2\x80\x99";
      } else {
        out += c;
      }
    }
    return out;
  }

  // Renders one name; `inverted` puts the family name first.
  Piece render_name(const Name& original, const NameOptions& o, bool inverted, int givenname_level,
                    Context& ctx) {
    Name name = original;
    for (std::string* part : {&name.family, &name.given, &name.non_dropping_particle,
                              &name.dropping_particle, &name.suffix, &name.literal}) {
      *part = typographic_apostrophes(*part);
    }
    if (!name.literal.empty())
      return with_part_affixes(name_part(name.literal, o.family, ctx), o.family);
    if (name.family.empty()) return with_part_affixes(name_part(name.given, o.given, ctx), o.given);
    std::string given = name.given;
    std::string form = o.form;
    if (givenname_level >= 1 && form == "short") form = "long";
    bool init = o.initialize_with.has_value() && givenname_level < 2;
    if (init) given = initialize_given(given, *o.initialize_with, o.initialize);
    if (ctx.sort_names_for_key) {
      std::string key = name.family + " " + name.dropping_particle + " " +
                        name.non_dropping_particle + " " + name.given;
      if (demote_ == "never") key = name.non_dropping_particle + " " + key;
      return leaf(key);
    }
    bool cjk = is_cjk(name.family);
    Piece ndp = name_part(name.non_dropping_particle, o.family, ctx);
    Piece family = name_part(name.family, o.family, ctx);
    if (form == "short")
      return with_part_affixes(join_name_parts({std::move(ndp), std::move(family)}), o.family);
    Piece giv = name_part(given, o.given, ctx);
    Piece dp = name_part(name.dropping_particle, o.given, ctx);
    if (cjk) return join({std::move(family), std::move(giv)}, "");
    if (inverted) {
      // "van Gogh, Vincent" or, demoted, "Gogh, Vincent van".
      bool demote = demote_ == "display-and-sort";
      Piece family_group =
          demote ? std::move(family) : join_name_parts({std::move(ndp), std::move(family)});
      std::vector<Piece> given_parts;
      given_parts.push_back(std::move(giv));
      given_parts.push_back(std::move(dp));
      if (demote) given_parts.push_back(std::move(ndp));
      Piece given_group = join_name_parts(std::move(given_parts));
      Piece out = join({with_part_affixes(std::move(family_group), o.family),
                        with_part_affixes(std::move(given_group), o.given)},
                       o.sort_separator);
      if (!name.suffix.empty()) out = join({std::move(out), leaf(name.suffix)}, o.sort_separator);
      return out;
    }
    Piece family_group = join_name_parts({std::move(dp), std::move(ndp), std::move(family)});
    if (!name.suffix.empty())
      family_group =
          join({std::move(family_group), leaf(name.suffix)}, name.comma_suffix ? ", " : " ");
    return join({with_part_affixes(std::move(giv), o.given),
                 with_part_affixes(std::move(family_group), o.family)},
                " ");
  }

  // Renders the names of one variable with et-al, "and" and delimiters.
  Piece render_name_list(const std::vector<Name>& names, const NameOptions& o,
                         const Node* et_al_node, Context& ctx, int* count_out) {
    int total = static_cast<int>(names.size());
    int shown = total;
    bool et_al = false;
    int use_first = o.et_al_use_first;
    if (ctx.state && ctx.state->add_names > 0) use_first += ctx.state->add_names;
    if (o.et_al_min > 0 && total >= o.et_al_min && use_first < total) {
      shown = use_first;
      et_al = true;
    }
    if (count_out) {
      *count_out = shown;
      return {};
    }
    if (shown <= 0) return {};
    auto level_of = [&](int i) {
      if (!ctx.state || i >= static_cast<int>(ctx.state->name_levels.size())) return 0;
      return ctx.state->name_levels[static_cast<std::size_t>(i)];
    };
    std::vector<Piece> rendered;
    for (int i = 0; i < shown; ++i) {
      bool inverted = o.name_as_sort_order == "all" || (o.name_as_sort_order == "first" && i == 0);
      rendered.push_back(
          render_name(names[static_cast<std::size_t>(i)], o, inverted, level_of(i), ctx));
    }
    std::string and_text;
    if (o.and_ == "text") and_text = locales_.term_text("and");
    if (o.and_ == "symbol") and_text = "&";
    if (ctx.sort_names_for_key) and_text.clear();
    auto precedes = [&](const std::string& rule, int count) {
      if (rule == "always") return true;
      if (rule == "never") return false;
      if (rule == "after-inverted-name") {
        return o.name_as_sort_order == "all" || (o.name_as_sort_order == "first" && count == 1);
      }
      return count >= 2;  // contextual: with three or more names
    };
    Piece out;
    for (int i = 0; i < shown; ++i) {
      if (i > 0) {
        bool last = i == shown - 1 && !et_al;
        if (last && !and_text.empty()) {
          if (precedes(o.delimiter_precedes_last, shown - 1) && shown > 1 &&
              (o.delimiter_precedes_last != "contextual" || shown > 2)) {
            out.kids.push_back(leaf(o.delimiter + and_text + " "));
          } else {
            out.kids.push_back(leaf(" " + and_text + " "));
          }
        } else {
          out.kids.push_back(leaf(o.delimiter));
        }
      }
      out.kids.push_back(std::move(rendered[static_cast<std::size_t>(i)]));
    }
    if (et_al) {
      if (o.et_al_use_last && shown + 1 < total) {
        out.kids.push_back(leaf(o.delimiter + "\xE2\x80\xA6 "));
        out.kids.push_back(
            render_name(names.back(), o, o.name_as_sort_order == "all", level_of(total - 1), ctx));
        return out;
      }
      std::string term = "et-al";
      Piece et_al_piece;
      if (et_al_node) {
        term = et_al_node->attr_or("term", "et-al");
        et_al_piece = decorate(leaf(locales_.term_text(term)), *et_al_node, ctx);
      } else {
        et_al_piece = leaf(locales_.term_text(term));
      }
      if (!is_empty(et_al_piece) && !ctx.sort_names_for_key) {
        bool with_delimiter =
            o.delimiter_precedes_et_al == "always" ||
            (o.delimiter_precedes_et_al == "contextual" && shown >= 2) ||
            (o.delimiter_precedes_et_al == "after-inverted-name" &&
             (o.name_as_sort_order == "all" || (o.name_as_sort_order == "first" && shown == 1)));
        out.kids.push_back(leaf(with_delimiter ? o.delimiter : " "));
        out.kids.push_back(std::move(et_al_piece));
      }
    }
    return out;
  }

  Piece render_names(const Node& node, Context& ctx) {
    ++ctx.vars_called;
    Piece p = names_content(node, ctx);
    if (is_empty(p)) {
      // Substitute: the first child that renders stands in for the names.
      if (const Node* sub = node.child("substitute")) {
        for (const auto& c : sub->children) {
          Context probe_state = ctx;
          Piece s;
          if (c.name == "names" && c.children.empty()) {
            // A bare names element takes the options of the original.
            Node copy = node;
            copy.attributes.clear();
            for (const auto& a : node.attributes) {
              if (a.first != "variable") copy.attributes.push_back(a);
            }
            for (const auto& a : c.attributes) copy.attributes.push_back(a);
            copy.children.erase(
                std::remove_if(copy.children.begin(), copy.children.end(),
                               [](const Node& n) { return n.name == "substitute"; }),
                copy.children.end());
            s = names_content(copy, ctx);
          } else {
            int rendered = ctx.vars_rendered;
            s = render(c, ctx);
            if (ctx.vars_rendered > rendered) ++ctx.vars_called;
          }
          if (!is_empty(s)) {
            for (const auto& v : substituted_variables(c)) ctx.substituted.insert(v);
            p = std::move(s);
            break;
          }
        }
      }
      if (is_empty(p)) return {};
    }
    ++ctx.vars_rendered;
    return author_hooks(std::move(p), ctx);
  }

  // The first names of a citation: suppressed, captured alone, or replaced
  // by the subsequent-author substitute.
  Piece author_hooks(Piece p, Context& ctx) {
    if (ctx.author_done) return p;
    ctx.author_done = true;
    if (ctx.this_names) *ctx.this_names = plain(p);
    if (ctx.substitute_text && ctx.previous_names && !ctx.previous_names->empty() &&
        *ctx.previous_names == plain(p)) {
      return leaf(*ctx.substitute_text);
    }
    if (ctx.form == CiteForm::AuthorOnly) ctx.author = p;
    if (ctx.form == CiteForm::SuppressAuthor) return {};
    return p;
  }

  std::vector<std::string> substituted_variables(const Node& node) {
    std::vector<std::string> out;
    if (node.name == "names") {
      for (const auto& v : split_words(node.attr_or("variable", ""))) out.push_back(v);
    } else if (node.name == "text" && node.attr("variable")) {
      out.push_back(*node.attr("variable"));
    } else if (node.name == "text" && node.attr("macro")) {
      if (const Node* m = style_.macro(*node.attr("macro"))) {
        for (const auto& c : m->children) {
          for (const auto& v : substituted_variables(c)) out.push_back(v);
        }
      }
    } else {
      for (const auto& c : node.children) {
        for (const auto& v : substituted_variables(c)) out.push_back(v);
      }
    }
    return out;
  }

  Piece names_content(const Node& node, Context& ctx) {
    const Node* name_node = node.child("name");
    const Node* et_al_node = node.child("et-al");
    const Node* label_node = node.child("label");
    NameOptions o = name_options(name_node, ctx);
    auto vars = split_words(node.attr_or("variable", ""));
    std::string delimiter = node.attr_or(
        "delimiter", ctx.options.count("names-delimiter") ? ctx.options.at("names-delimiter") : "");
    std::vector<Piece> pieces;
    int count = 0;
    // Editor and translator that are the same persons render once, with the
    // combined term.
    bool combined = false;
    if (std::find(vars.begin(), vars.end(), "editor") != vars.end() &&
        std::find(vars.begin(), vars.end(), "translator") != vars.end()) {
      auto e = ctx.item->names.find("editor");
      auto t = ctx.item->names.find("translator");
      if (e != ctx.item->names.end() && t != ctx.item->names.end() &&
          same_names(e->second, t->second)) {
        combined = true;
      }
    }
    for (const auto& var : vars) {
      if (ctx.substituted.count(var)) continue;
      if (combined && var == "translator") continue;
      auto it = ctx.item->names.find(var);
      if (it == ctx.item->names.end() || it->second.empty()) continue;
      if (o.form == "count") {
        int n = 0;
        render_name_list(it->second, o, et_al_node, ctx, &n);
        count += n;
        continue;
      }
      Piece list = render_name_list(it->second, o, et_al_node, ctx, nullptr);
      if (name_node) list = decorate(std::move(list), *name_node, ctx);
      if (label_node && !ctx.sort_names_for_key) {
        std::string label_var = combined && var == "editor" ? "editortranslator" : var;
        Piece label = render_label_for_names(*label_node, ctx, label_var, it->second.size() > 1);
        bool before = name_node && &*label_node < &*name_node;
        list = before ? group_of({std::move(label), std::move(list)})
                      : group_of({std::move(list), std::move(label)});
      }
      pieces.push_back(std::move(list));
    }
    if (o.form == "count") {
      if (count == 0) return {};
      return leaf(std::to_string(count));
    }
    return decorate(join(std::move(pieces), delimiter), node, ctx);
  }

  static bool same_names(const std::vector<Name>& a, const std::vector<Name>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].family != b[i].family || a[i].given != b[i].given || a[i].literal != b[i].literal)
        return false;
    }
    return true;
  }

  Piece render_label_for_names(const Node& node, Context& ctx, const std::string& var,
                               bool plural_value) {
    std::string form = node.attr_or("form", "long");
    std::string rule = node.attr_or("plural", "contextual");
    bool plural = rule == "always" || (rule == "contextual" && plural_value);
    return decorate(leaf(locales_.term_text(var, form, plural)), node, ctx);
  }

 public:
  // The sort key of a name variable: every name, family name first.
  std::string names_sort_key(const Item& item, const std::string& variable_name) const {
    auto it = item.names.find(variable_name);
    if (it == item.names.end()) return "";
    std::string key;
    for (const auto& n : it->second) {
      if (!n.literal.empty()) {
        key += n.literal;
      } else {
        key += n.family + " " + n.dropping_particle + " " +
               (demote_ == "never" ? "" : n.non_dropping_particle) + " " + n.given;
      }
      key += '\x1e';
    }
    return key;
  }
};

// ---------------------------------------------------------------- driver

struct Entry {
  const Item* item;
  ItemState state;
  std::size_t registered;  // registration order
};

// Compares sort keys: empty keys last, numbers as numbers.
struct SortKey {
  std::string text;
  bool descending = false;
  bool numeric = false;
  long number = 0;
};

int compare_keys(const std::vector<SortKey>& a, const std::vector<SortKey>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const SortKey& x = a[i];
    const SortKey& y = b[i];
    bool xe = x.text.empty();
    bool ye = y.text.empty();
    if (xe && ye) continue;
    if (xe) return 1;
    if (ye) return -1;
    int c;
    if (x.numeric && y.numeric && x.number != y.number) {
      c = x.number < y.number ? -1 : 1;
    } else {
      c = text_case::collate(x.text, y.text);
    }
    if (c != 0) return x.descending ? -c : c;
  }
  return 0;
}

class Driver {
 public:
  Driver(const style::Style& style, const Locales& locales)
      : style_(style), engine_(style, locales) {
    bool explicit_suffix = false;
    for (const Node* element : {style.citation(), style.bibliography()}) {
      if (element) explicit_suffix = explicit_suffix || engine_.renders_year_suffix(*element);
    }
    implicit_year_suffix_ = !explicit_suffix;
  }

  Rendered run(const std::vector<CitationRequest>& requests,
               const std::vector<const Item*>& bib_items) {
    const Node* citation = style_.citation();
    const Node* bibliography = style_.bibliography();
    for (const Item* item : bib_items) add_entry(item);
    for (const auto& r : requests) {
      for (const auto& c : r.items) add_entry(c.item);
    }
    order_bibliography(bibliography);
    bib_position_.resize(bib_order_.size());
    for (std::size_t i = 0; i < bib_order_.size(); ++i) bib_position_[bib_order_[i]] = i;
    if (citation) disambiguate(*citation);
    Rendered out;
    if (citation) {
      for (const auto& r : requests) out.citations.push_back(render_citation(*citation, r));
    }
    if (bibliography) out.bibliography = render_bibliography(*bibliography, bib_items);
    return out;
  }

 private:
  const style::Style& style_;
  Engine engine_;
  std::vector<Entry> entries_;
  std::unordered_map<const Item*, std::size_t> index_;
  std::vector<std::size_t> bib_order_;
  std::vector<std::size_t> bib_position_;  // entry -> its place in bib_order_
  bool implicit_year_suffix_ = false;

  void add_entry(const Item* item) {
    if (index_.count(item)) return;
    index_[item] = entries_.size();
    entries_.push_back(Entry{item, {}, entries_.size()});
  }

  Options options_for(const Node* element) {
    Options o = engine_.style_options();
    inherit(o, element);
    return o;
  }

  // ------------------------------------------------------------ sorting

  std::vector<SortKey> sort_keys(const Node& sort, const Entry& e, const Node* element,
                                 const CiteItem* cite) {
    std::vector<SortKey> keys;
    for (const auto& key : sort.children) {
      if (key.name != "key") continue;
      SortKey k;
      k.descending = key.attr_or("sort", "ascending") == "descending";
      Context ctx;
      ctx.item = e.item;
      ctx.cite = cite;
      ctx.state = &e.state;
      ctx.mode = Mode::Sort;
      ctx.options = options_for(element);
      if (auto v = key.attr("names-min")) ctx.options["et-al-min"] = *v;
      if (auto v = key.attr("names-use-first")) ctx.options["et-al-use-first"] = *v;
      if (auto v = key.attr("names-use-last")) ctx.options["et-al-use-last"] = *v;
      if (auto var = key.attr("variable")) {
        if (e.item->names.count(*var)) {
          ctx.sort_names_for_key = true;
          k.text = engine_.names_sort_key(*e.item, *var);
        } else if (e.item->dates.count(*var)) {
          k.text = Engine::sort_key_of(e.item->dates.at(*var));
        } else if (*var == "citation-number") {
          k.text = std::to_string(e.registered + 1);
          k.numeric = true;
          k.number = static_cast<long>(e.registered + 1);
        } else {
          auto it = e.item->variables.find(*var);
          if (it != e.item->variables.end()) {
            k.text = it->second;
            if (is_numeric(it->second)) {
              k.numeric = true;
              k.number = leading_number(it->second);
            }
          }
        }
      } else if (auto macro = key.attr("macro")) {
        if (const Node* m = style_.macro(*macro)) {
          ctx.sort_names_for_key = true;
          Piece p = engine_.render_children(*m, ctx, "");
          k.text = plain(p);
          if (is_digits(k.text) && !ctx.sort_key_has_date) {
            k.numeric = true;
            k.number = leading_number(k.text);
          }
        }
      }
      keys.push_back(std::move(k));
    }
    return keys;
  }

  void order_bibliography(const Node* bibliography) {
    bib_order_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) bib_order_[i] = i;
    const Node* sort = bibliography ? bibliography->child("sort") : nullptr;
    if (sort) {
      std::vector<std::vector<SortKey>> keys;
      for (const auto& e : entries_) keys.push_back(sort_keys(*sort, e, bibliography, nullptr));
      std::stable_sort(bib_order_.begin(), bib_order_.end(), [&](std::size_t a, std::size_t b) {
        return compare_keys(keys[a], keys[b]) < 0;
      });
      // A descending sort on citation-number numbers the entries backwards.
      bool reversed_numbers = false;
      for (const auto& key : sort->children) {
        if (key.attr_or("variable", "") == "citation-number" &&
            key.attr_or("sort", "") == "descending") {
          reversed_numbers = true;
        }
      }
      for (std::size_t i = 0; i < bib_order_.size(); ++i) {
        entries_[bib_order_[i]].state.citation_number =
            reversed_numbers ? static_cast<int>(bib_order_.size() - i) : static_cast<int>(i + 1);
      }
      return;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
      entries_[i].state.citation_number = static_cast<int>(i + 1);
  }

  // ------------------------------------------------------------ disambiguation

  std::string cite_text(const Node& citation, Entry& e) {
    Context ctx = citation_context(citation, e, nullptr);
    const Node* layout = citation.child("layout");
    if (!layout) return "";
    return plain(engine_.render_layout(*layout, ctx));
  }

  Context citation_context(const Node& citation, const Entry& e, const CiteItem* cite) {
    Context ctx;
    ctx.item = e.item;
    ctx.cite = cite;
    ctx.state = &e.state;
    ctx.mode = Mode::Citation;
    ctx.options = options_for(&citation);
    ctx.implicit_year_suffix = implicit_year_suffix_;
    if (cite) ctx.form = cite->form;
    return ctx;
  }

  // Groups the entries whose citations read the same; returns the groups of
  // two or more.
  std::vector<std::vector<std::size_t>> ambiguous_groups(const Node& citation,
                                                         const std::vector<std::size_t>& among) {
    std::unordered_map<std::string, std::vector<std::size_t>> by_text;
    std::vector<std::string> order;
    for (std::size_t i : among) {
      std::string text = cite_text(citation, entries_[i]);
      auto [it, fresh] = by_text.try_emplace(text);
      if (fresh) order.push_back(text);
      it->second.push_back(i);
    }
    std::vector<std::vector<std::size_t>> groups;
    for (const auto& t : order) {
      if (by_text[t].size() > 1) groups.push_back(by_text[t]);
    }
    return groups;
  }

  // For each member of a group, how many other members' citations read the
  // same (counted by text, so that a large group costs no comparison of
  // every member with every other).
  std::vector<int> conflicts(const Node& citation, const std::vector<std::size_t>& group) {
    std::vector<std::string> texts;
    std::unordered_map<std::string_view, int> readers;
    texts.reserve(group.size());
    for (std::size_t i : group) texts.push_back(cite_text(citation, entries_[i]));
    for (const auto& text : texts) ++readers[text];
    std::vector<int> out;
    out.reserve(group.size());
    for (const auto& text : texts) out.push_back(readers[text] - 1);
    return out;
  }

  // Disambiguation, in order: more names, fuller given names, the
  // disambiguate condition, year suffixes.
  void disambiguate(const Node& citation) {
    bool add_names = citation.attr_or("disambiguate-add-names", "false") == "true";
    bool add_given = citation.attr_or("disambiguate-add-givenname", "false") == "true";
    bool add_suffix = citation.attr_or("disambiguate-add-year-suffix", "false") == "true";
    std::string rule = citation.attr_or("givenname-disambiguation-rule", "by-cite");
    if (add_given && rule != "by-cite") expand_ambiguous_names(rule);
    std::vector<std::size_t> all(entries_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    for (auto& group : ambiguous_groups(citation, all)) {
      if (add_names || (add_given && rule == "by-cite")) {
        widen_cites(citation, group, add_names, add_given && rule == "by-cite");
      }
      std::vector<std::size_t> pending;
      auto counts = conflicts(citation, group);
      for (std::size_t k = 0; k < group.size(); ++k) {
        if (counts[k] > 0) pending.push_back(group[k]);
      }
      for (std::size_t i : pending) entries_[i].state.disambiguate = true;
      if (add_suffix && !pending.empty()) assign_year_suffixes(citation, pending);
    }
  }

  // The largest number of names any variable of the item holds.
  std::size_t name_count(const Item& item) const {
    std::size_t n = 0;
    for (const auto& [variable_name, names] : item.names) n = std::max(n, names.size());
    return n;
  }

  // Adds names one by one and, with each count, expands given names one
  // name at a time; a change is kept for the members whose citation it set
  // apart from more others, and undone for the rest.
  void widen_cites(const Node& citation, const std::vector<std::size_t>& group, bool add_names,
                   bool add_given) {
    std::size_t most = 0;
    for (std::size_t i : group) most = std::max(most, name_count(*entries_[i].item));
    std::vector<int> best = conflicts(citation, group);
    auto unresolved = [&](std::size_t k) { return best[k] > 0; };
    int extra_limit = add_names ? static_cast<int>(most) : 0;
    for (int extra = 0; extra <= extra_limit; ++extra) {
      std::vector<ItemState> saved;
      for (std::size_t i : group) saved.push_back(entries_[i].state);
      std::vector<int> before = best;
      for (std::size_t k = 0; k < group.size(); ++k) {
        if (unresolved(k)) entries_[group[k]].state.add_names = extra;
      }
      std::vector<int> now = conflicts(citation, group);
      if (add_given) now = expand_given_names(citation, group, now, most);
      bool any_unresolved = false;
      for (std::size_t k = 0; k < group.size(); ++k) {
        if (!unresolved(k)) continue;
        if (now[k] < before[k]) {
          best[k] = now[k];
        } else {
          entries_[group[k]].state = saved[k];
        }
        any_unresolved = any_unresolved || best[k] > 0;
      }
      if (!any_unresolved) break;
    }
  }

  // Raises the given-name level of each name position in turn for the
  // members still confused with others; keeps a raise only where it helps.
  std::vector<int> expand_given_names(const Node& citation, const std::vector<std::size_t>& group,
                                      std::vector<int> current, std::size_t positions) {
    for (std::size_t p = 0; p < positions; ++p) {
      for (int level = 1; level <= 2; ++level) {
        std::vector<ItemState> saved;
        bool changed = false;
        for (std::size_t k = 0; k < group.size(); ++k) {
          ItemState& st = entries_[group[k]].state;
          saved.push_back(st);
          if (current[k] == 0) continue;
          if (st.name_levels.size() <= p) st.name_levels.resize(p + 1, 0);
          if (st.name_levels[p] < level) {
            st.name_levels[p] = level;
            changed = true;
          }
        }
        if (!changed) continue;
        std::vector<int> now = conflicts(citation, group);
        for (std::size_t k = 0; k < group.size(); ++k) {
          if (now[k] < current[k]) {
            current[k] = now[k];
          } else {
            entries_[group[k]].state = saved[k];
          }
        }
      }
    }
    return current;
  }

  // Name-level disambiguation ("all-names", "primary-name" and their
  // "-with-initials" forms): a person whose family name another person of
  // the document shares is shown with initials, or with the full given name
  // when the initials are the same too.
  void expand_ambiguous_names(const std::string& rule) {
    bool primary = rule.rfind("primary-name", 0) == 0;
    int cap = rule.find("with-initials") != std::string::npos ? 1 : 2;
    // Given names compared as written without spaces and periods, and as
    // their initials.
    auto bare = [](const std::string& given) {
      std::string out;
      for (char c : given) {
        if (c != ' ' && c != '.') out += c;
      }
      return out;
    };
    auto initials = [](const std::string& given) {
      std::string out;
      bool start = true;
      for (std::size_t i = 0; i < given.size(); ++i) {
        char c = given[i];
        if (c == ' ' || c == '.' || c == '-') {
          start = true;
        } else if (start) {
          out += text_case::first_code_point(std::string_view(given).substr(i));
          start = false;
        }
      }
      return out;
    };
    std::map<std::string, std::set<std::string>> given_by_family;
    auto family_of = [](const Name& n) {
      return n.literal.empty() ? n.non_dropping_particle + " " + n.family : n.literal;
    };
    for (const auto& e : entries_) {
      for (const auto& [variable_name, names] : e.item->names) {
        for (std::size_t i = 0; i < names.size() && (!primary || i == 0); ++i) {
          given_by_family[family_of(names[i])].insert(bare(names[i].given));
        }
      }
    }
    // How many of a family's given names have each initials, so that a
    // family of many people costs no comparison of each with every other.
    std::map<std::string, std::map<std::string, int>> initials_by_family;
    for (const auto& [family, givens] : given_by_family) {
      auto& counts = initials_by_family[family];
      for (const auto& g : givens) ++counts[initials(g)];
    }
    for (auto& e : entries_) {
      auto it = e.item->names.find("author");
      if (it == e.item->names.end()) it = e.item->names.begin();
      if (it == e.item->names.end()) continue;
      const auto& names = it->second;
      for (std::size_t i = 0; i < names.size() && (!primary || i == 0); ++i) {
        if (!names[i].literal.empty()) continue;
        const std::string family = family_of(names[i]);
        if (given_by_family[family].size() < 2) continue;
        // Another given name of the family with the same initials: the
        // family's count of them, less this person's own given name.
        const std::string wanted = initials(names[i].given);
        const auto& counts = initials_by_family[family];
        auto same = counts.find(wanted);
        int others = same == counts.end() ? 0 : same->second;
        if (initials(bare(names[i].given)) == wanted) --others;
        int level = others > 0 ? 2 : 1;
        if (e.state.name_levels.size() <= i) e.state.name_levels.resize(i + 1, 0);
        e.state.name_levels[i] = std::min(level, cap);
      }
    }
  }

  void assign_year_suffixes(const Node& citation, std::vector<std::size_t> pending) {
    auto groups = ambiguous_groups(citation, pending);
    for (auto& g : groups) {
      std::sort(g.begin(), g.end(), [&](std::size_t a, std::size_t b) {
        return position_in_bibliography(a) < position_in_bibliography(b);
      });
      int n = 0;
      for (std::size_t i : g) entries_[i].state.year_suffix = ++n;
    }
  }

  std::size_t position_in_bibliography(std::size_t entry) const { return bib_position_[entry]; }

  // ------------------------------------------------------------ citations

  Piece render_cite(const Node& citation, const CiteItem& cite, CiteForm form) {
    Entry& e = entries_[index_.at(cite.item)];
    const Node* layout = citation.child("layout");
    CiteItem with_form = cite;
    with_form.form = form;
    Context ctx = citation_context(citation, e, &with_form);
    Piece body = engine_.render_layout(*layout, ctx);
    if (form == CiteForm::AuthorOnly) return ctx.author ? *ctx.author : Piece{};
    return body;
  }

  Piece with_affixes(Piece body, const CiteItem& cite) {
    if (is_empty(body)) return body;
    std::vector<Piece> kids;
    if (!cite.prefix.empty()) kids.push_back(rich_text(cite.prefix, false));
    kids.push_back(std::move(body));
    if (!cite.suffix.empty()) kids.push_back(rich_text(cite.suffix, false));
    return group_of(std::move(kids));
  }

  output::ElemChildren render_citation(const Node& citation, const CitationRequest& request) {
    const Node* layout = citation.child("layout");
    if (!layout) return {};
    std::vector<CiteItem> cites = request.items;
    if (const Node* sort = citation.child("sort")) {
      std::vector<std::vector<SortKey>> keys;
      for (const auto& c : cites)
        keys.push_back(sort_keys(*sort, entries_[index_.at(c.item)], &citation, &c));
      std::vector<std::size_t> order(cites.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare_keys(keys[a], keys[b]) < 0;
      });
      std::vector<CiteItem> sorted;
      for (std::size_t i : order) sorted.push_back(cites[i]);
      cites = std::move(sorted);
    }
    bool prose = !cites.empty() && cites.front().form == CiteForm::Prose;
    Piece author;
    if (prose) {
      author = render_cite(citation, cites.front(), CiteForm::AuthorOnly);
      if (is_empty(author)) author = prose_author(citation, cites.front());
      for (auto& c : cites) {
        if (c.form == CiteForm::Prose)
          c.form = is_empty(author) ? CiteForm::Normal : CiteForm::SuppressAuthor;
      }
    }
    std::string delimiter = layout->attr_or("delimiter", "");
    Piece body = collapse(citation, cites, delimiter);
    Piece decorated;
    {
      // The layout's formatting wraps the whole citation with its affixes.
      if (!is_empty(body)) {
        decorated.fmt = Engine::formatting_of(*layout);
        decorated.kids.push_back(leaf(layout->attr_or("prefix", "")));
        decorated.kids.push_back(std::move(body));
        decorated.kids.push_back(leaf(layout->attr_or("suffix", "")));
      }
    }
    if (prose && !is_empty(author)) {
      decorated = is_empty(decorated)
                      ? std::move(author)
                      : group_of({std::move(author), leaf(" "), std::move(decorated)});
    }
    return to_output(decorated);
  }

  // The author of a citation whose style shows no names in citations (a
  // numeric style): family names, "and" before the last, "et al." from
  // three names on.
  Piece prose_author(const Node& citation, const CiteItem& cite) {
    static const Node names = [] {
      Node n = style::parse_xml(
          "<names variable=\"author\"><name form=\"short\" and=\"text\" et-al-min=\"3\" "
          "et-al-use-first=\"1\"/><substitute><names variable=\"editor\"/><names "
          "variable=\"translator\"/>"
          "</substitute></names>");
      return n;
    }();
    Entry& e = entries_[index_.at(cite.item)];
    Context ctx = citation_context(citation, e, nullptr);
    return engine_.render(names, ctx);
  }

  // Joins the cites of a citation, collapsing numbers into ranges and
  // repeated authors into one.
  Piece collapse(const Node& citation, const std::vector<CiteItem>& cites,
                 const std::string& delimiter) {
    std::string mode = citation.attr_or("collapse", "");
    std::string after = citation.attr_or("after-collapse-delimiter", delimiter);
    bool any_affix = false;
    for (const auto& c : cites)
      any_affix = any_affix || !c.prefix.empty() || !c.suffix.empty() || !c.locator.empty();
    Piece out;
    auto add = [&](Piece p, const std::string& delim) {
      if (is_empty(p)) return;
      if (!out.kids.empty()) out.kids.push_back(leaf(delim));
      out.kids.push_back(std::move(p));
    };
    if (mode == "citation-number" && !any_affix) {
      std::size_t i = 0;
      while (i < cites.size()) {
        std::size_t j = i;
        while (j + 1 < cites.size() &&
               entries_[index_.at(cites[j + 1].item)].state.citation_number ==
                   entries_[index_.at(cites[j].item)].state.citation_number + 1) {
          ++j;
        }
        if (j - i >= 2) {
          Piece a = render_cite(citation, cites[i], cites[i].form);
          Piece b = render_cite(citation, cites[j], cites[j].form);
          add(group_of({std::move(a), leaf("\xE2\x80\x93"), std::move(b)}), delimiter);
          i = j + 1;
        } else {
          add(with_affixes(render_cite(citation, cites[i], cites[i].form), cites[i]), delimiter);
          ++i;
        }
      }
      return out;
    }
    if (mode.rfind("year", 0) == 0) {
      // Cites with the same author share it: the later ones are moved up to
      // the first and shown without the author.
      std::string group_delimiter = citation.attr_or("cite-group-delimiter", ", ");
      std::string suffix_delimiter = citation.attr_or(
          "year-suffix-delimiter", citation.attr_or("cite-group-delimiter", delimiter));
      std::string pending_delimiter = delimiter;
      for (const auto& members : cites_by_author(citation, cites)) {
        add(collapse_years(citation, cites, members,
                           {group_delimiter, suffix_delimiter, after, delimiter}),
            pending_delimiter);
        pending_delimiter = members.size() > 1 ? after : delimiter;
      }
      return out;
    }
    for (const auto& c : cites) add(with_affixes(render_cite(citation, c, c.form), c), delimiter);
    return out;
  }

  // The cites grouped by the text of their author, in the order of each
  // author's first cite; a cite without an author stands alone. Each
  // author is rendered once, so a citation of many works stays linear.
  std::vector<std::vector<std::size_t>> cites_by_author(const Node& citation,
                                                        const std::vector<CiteItem>& cites) {
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::string, std::size_t> group_of_author;
    for (std::size_t i = 0; i < cites.size(); ++i) {
      std::string author = plain(render_cite(citation, cites[i], CiteForm::AuthorOnly));
      if (author.empty()) {
        groups.push_back({i});
        continue;
      }
      auto [it, fresh] = group_of_author.try_emplace(std::move(author), groups.size());
      if (fresh) groups.emplace_back();
      groups[it->second].push_back(i);
    }
    return groups;
  }

  static bool has_affixes(const CiteItem& c) {
    return !c.prefix.empty() || !c.suffix.empty() || !c.locator.empty();
  }

  // One author's cites: the first in full, the others without the author;
  // with year-suffix collapsing, a cite of the same year as the one before
  // shows its suffix alone, and with ranges three or more suffixes in a row
  // become "a–c".
  struct CollapseDelimiters {
    std::string group;           // between the years of one author
    std::string suffix;          // between suffixes shown alone
    std::string after_locator;   // after a cite with a locator
    std::string after_suffixes;  // after suffixes shown alone: the layout's
  };

  Piece collapse_years(const Node& citation, const std::vector<CiteItem>& cites,
                       const std::vector<std::size_t>& members,
                       const CollapseDelimiters& delimiters) {
    std::string mode = citation.attr_or("collapse", "");
    Piece group = with_affixes(render_cite(citation, cites[members[0]], cites[members[0]].form),
                               cites[members[0]]);
    // Suffixes in a row, beginning with the one the cite before them shows
    // itself; the others are shown alone.
    std::vector<int> suffix_run;
    auto flush_run = [&]() {
      std::size_t k = 0;
      while (k < suffix_run.size()) {
        std::size_t end = k;
        while (end + 1 < suffix_run.size() && suffix_run[end + 1] == suffix_run[end] + 1) ++end;
        bool ranged = mode == "year-suffix-ranged" && end - k >= 2;
        if (k > 0) group.kids.push_back(leaf(delimiters.suffix));
        if (ranged) {
          if (k > 0) group.kids.push_back(leaf(Engine::year_suffix_text(suffix_run[k])));
          group.kids.push_back(leaf("\xE2\x80\x93" + Engine::year_suffix_text(suffix_run[end])));
          k = end + 1;
        } else {
          if (k > 0) group.kids.push_back(leaf(Engine::year_suffix_text(suffix_run[k])));
          ++k;
        }
      }
      suffix_run.clear();
    };
    for (std::size_t m = 1; m < members.size(); ++m) {
      const CiteItem& prev_cite = cites[members[m - 1]];
      const CiteItem& cite = cites[members[m]];
      const Entry& prev = entries_[index_.at(prev_cite.item)];
      const Entry& cur = entries_[index_.at(cite.item)];
      bool suffix_only = mode != "year" && !has_affixes(cite) && !has_affixes(prev_cite) &&
                         prev.state.year_suffix && cur.state.year_suffix && same_year(prev, cur);
      if (suffix_only) {
        if (suffix_run.empty()) suffix_run.push_back(prev.state.year_suffix);
        suffix_run.push_back(cur.state.year_suffix);
        continue;
      }
      bool after_suffixes = !suffix_run.empty();
      if (after_suffixes) flush_run();
      group.kids.push_back(leaf(after_suffixes              ? delimiters.after_suffixes
                                : prev_cite.locator.empty() ? delimiters.group
                                                            : delimiters.after_locator));
      group.kids.push_back(
          with_affixes(render_cite(citation, cite, CiteForm::SuppressAuthor), cite));
    }
    if (!suffix_run.empty()) flush_run();
    return group;
  }

  static bool same_year(const Entry& a, const Entry& b) {
    auto x = a.item->dates.find("issued");
    auto y = b.item->dates.find("issued");
    if (x == a.item->dates.end() || y == b.item->dates.end()) return false;
    if (x->second.parts.empty() || y->second.parts.empty()) return false;
    return x->second.parts[0].year == y->second.parts[0].year;
  }

  // ------------------------------------------------------------ bibliography

  Bibliography render_bibliography(const Node& bibliography,
                                   const std::vector<const Item*>& items) {
    Bibliography out;
    out.hanging_indent = bibliography.attr_or("hanging-indent", "false") == "true";
    bool second_field = bibliography.attr("second-field-align") != nullptr;
    const Node* layout = bibliography.child("layout");
    if (!layout) return out;
    std::set<const Item*> wanted(items.begin(), items.end());
    const std::string* substitute = bibliography.attr("subsequent-author-substitute");
    std::string previous;
    for (std::size_t index : bib_order_) {
      Entry& e = entries_[index];
      if (!wanted.count(e.item)) continue;
      Context ctx;
      ctx.item = e.item;
      ctx.state = &e.state;
      ctx.mode = Mode::Bibliography;
      ctx.options = options_for(&bibliography);
      ctx.implicit_year_suffix = implicit_year_suffix_;
      std::string names;
      ctx.previous_names = &previous;
      ctx.this_names = &names;
      ctx.substitute_text = substitute;
      BibliographyItem entry;
      Piece whole;
      if (second_field) {
        std::vector<Piece> pieces;
        for (const auto& c : layout->children) pieces.push_back(engine_.render(c, ctx));
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                    [](const Piece& p) { return is_empty(p); }),
                     pieces.end());
        if (!pieces.empty()) {
          Piece first = std::move(pieces.front());
          pieces.erase(pieces.begin());
          entry.first_field = to_output(first);
          whole = join(std::move(pieces), layout->attr_or("delimiter", ""));
        }
      } else {
        whole = engine_.render_layout(*layout, ctx);
      }
      previous = names;
      if (is_empty(whole) && !entry.first_field) continue;
      Piece decorated;
      decorated.kids.push_back(leaf(second_field ? "" : layout->attr_or("prefix", "")));
      Piece formatted;
      formatted.fmt = Engine::formatting_of(*layout);
      formatted.kids.push_back(std::move(whole));
      decorated.kids.push_back(std::move(formatted));
      decorated.kids.push_back(leaf(layout->attr_or("suffix", "")));
      entry.content = to_output(decorated);
      out.items.push_back(std::move(entry));
    }
    return out;
  }

  // ------------------------------------------------------------ output

  struct Flat {
    std::string text;
    Formatting fmt;
    std::string url;
    std::string display;
    bool close_quote = false;
  };

  // Formatting inside formatting: italic in italic (bold in bold, small
  // caps in small caps) reads as normal again; "normal" outside it means
  // nothing.
  static void merge(Formatting& into, const Formatting& f) {
    auto flip = [](auto& into_value, const auto& value, auto on, auto off) {
      if (!value) return;
      if (*value == on) {
        into_value = into_value == on ? off : on;
      } else if (*value == off && into_value == on) {
        into_value = off;
      }
    };
    flip(into.font_style, f.font_style, output::FontStyle::Italic, output::FontStyle::Normal);
    flip(into.font_variant, f.font_variant, output::FontVariant::SmallCaps,
         output::FontVariant::Normal);
    flip(into.font_weight, f.font_weight, output::FontWeight::Bold, output::FontWeight::Normal);
    if (f.font_weight == output::FontWeight::Light) into.font_weight = f.font_weight;
    if (f.text_decoration) into.text_decoration = f.text_decoration;
    if (f.vertical_align) into.vertical_align = f.vertical_align;
  }

  static void reset_decoration(Formatting& fmt) {
    if (fmt.font_style) fmt.font_style = output::FontStyle::Normal;
    if (fmt.font_variant) fmt.font_variant = output::FontVariant::Normal;
    if (fmt.font_weight) fmt.font_weight = output::FontWeight::Normal;
    if (fmt.text_decoration) fmt.text_decoration = output::TextDecoration::None;
  }

  struct FlattenState {
    const Locales& locales;
    std::vector<Flat>& out;
    int quote_depth = 0;
  };

  static void flatten(const Piece& p, Formatting fmt, const std::string& display,
                      FlattenState& st) {
    merge(fmt, p.fmt);
    if (p.plain_decoration) reset_decoration(fmt);
    std::string d = p.display.empty() ? display : p.display;
    if (p.quoted) {
      bool inner = st.quote_depth % 2 == 1;
      st.out.push_back(
          Flat{st.locales.term_text(inner ? "open-inner-quote" : "open-quote"), fmt, "", d});
      ++st.quote_depth;
    }
    if (p.leaf) {
      if (!p.text.empty()) st.out.push_back(Flat{p.text, fmt, p.url, d});
    } else {
      for (const auto& k : p.kids) flatten(k, fmt, d, st);
    }
    if (p.quoted) {
      --st.quote_depth;
      bool inner = st.quote_depth % 2 == 1;
      st.out.push_back(Flat{st.locales.term_text(inner ? "close-inner-quote" : "close-quote"), fmt,
                            "", d, true});
    }
  }

  // Joins the pieces' texts, dropping doubled punctuation and spaces and,
  // when the locale asks, moving commas and periods inside closing quotes.
  static void tidy(std::vector<Flat>& flats, bool punctuation_in_quote) {
    for (std::size_t i = 1; i < flats.size(); ++i) {
      std::string& text = flats[i].text;
      std::size_t p = i;
      while (p > 0 && flats[p - 1].text.empty()) --p;
      if (p == 0) continue;
      std::string& prev = flats[p - 1].text;
      if (text.empty()) continue;
      char first = text[0];
      meet_punctuation(prev, prev.size() - 1, text);
      if (!text.empty() && text[0] == ' ' && prev.back() == ' ') text.erase(0, 1);
      if (text.empty()) continue;
      first = text[0];
      if (punctuation_in_quote && (first == ',' || first == '.') && flats[p - 1].close_quote) {
        // "Title.”" already ends with punctuation inside the quotes.
        std::size_t q = p - 1;
        while (q > 0 && flats[q - 1].close_quote) --q;
        char before = q > 0 && !flats[q - 1].text.empty() ? flats[q - 1].text.back() : ' ';
        bool absorbed = first == '.' ? is_punct(before) : before == ',' || before == '.';
        if (!absorbed && q > 0) flats[q - 1].text += first;
        text.erase(0, 1);
      }
    }
  }

  output::ElemChildren to_output(const Piece& piece) {
    std::vector<Flat> flats;
    FlattenState st{engine_.locales(), flats};
    flatten(piece, Formatting{}, "", st);
    tidy(flats, engine_.locales().punctuation_in_quote());
    output::ElemChildren out;
    std::string current_display;
    output::ElemChildren* target = &out;
    for (auto& f : flats) {
      if (f.text.empty()) continue;
      if (f.display != current_display || (!f.display.empty() && target == &out)) {
        current_display = f.display;
        if (f.display.empty()) {
          target = &out;
        } else {
          out.push_back(output::Element{f.display, {}});
          target = &std::get<output::Element>(out.back()).children;
        }
      }
      if (!f.url.empty()) {
        target->push_back(output::Link{f.text, f.fmt, f.url});
        continue;
      }
      add_text(*target, f.text, f.fmt);
    }
    return out;
  }

  // Adds text to the children, joining it to a text of the same formatting
  // before it. Superscript characters ("ª", "²", "ʳ") become their base
  // characters in superscript, each a text of its own.
  static void add_text(output::ElemChildren& target, std::string_view text, const Formatting& fmt) {
    std::size_t plain_from = 0;
    auto add_plain = [&](std::size_t end) {
      if (end <= plain_from) return;
      std::string_view part = text.substr(plain_from, end - plain_from);
      if (!target.empty()) {
        if (auto* t = std::get_if<output::Text>(&target.back()); t && t->formatting == fmt) {
          t->text += part;
          return;
        }
      }
      target.push_back(output::Text{std::string(part), fmt});
    };
    for (std::size_t i = 0; i < text.size();) {
      std::size_t start = i;
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
        continue;
      }
      const char32_t c = unicode_text::next_code_point(text, i);
      std::string base = superscript_base(c);
      if (base.empty()) continue;
      add_plain(start);
      Formatting raised = fmt;
      raised.vertical_align = output::VerticalAlign::Superscript;
      target.push_back(output::Text{std::move(base), raised});
      plain_from = i;
    }
    add_plain(text.size());
  }

  // The text a superscript character stands for: its compatibility
  // decomposition, or for the few modifier letters that have none, the
  // letter they raise. Empty for every other character.
  static std::string superscript_base(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> undecomposed[] = {
        {0x02C0, 0x0294}, {0x02C1, 0x0295}, {0x06E5, 0x0648}, {0x06E6, 0x064A}};
    for (auto [raised, base] : undecomposed) {
      if (c == raised) return unicode_text::utf8(base);
    }
    const unicode_library::Functions& icu = unicode_library::functions();
    if (icu.int_property(static_cast<UChar32>(c), UCHAR_DECOMPOSITION_TYPE) != U_DT_SUPER)
      return "";
    return unicode_library::compatibility_decomposition(c);
  }
};

}  // namespace

Rendered render(const style::Style& style, const LocaleSource& locales,
                const std::vector<CitationRequest>& citations,
                const std::vector<const item::Item*>& bibliography_items) {
  Locales chain(style, locales, style.root.attr_or("default-locale", "en-US"));
  Driver driver(style, chain);
  return driver.run(citations, bibliography_items);
}

}  // namespace mirvel::citer::processor
