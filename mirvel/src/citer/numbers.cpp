#include "mirvel/citer/numbers.hpp"

#include <cctype>

#include "mirvel/citer/engine.hpp"
#include "mirvel/citer/entry.hpp"

namespace mirvel::citer::processor {

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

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

std::string Engine::ordinal(long n, bool long_form, const std::string& gender) {
  if (long_form && n >= 1 && n <= 10) {
    char key[32];
    std::snprintf(key, sizeof key, "long-ordinal-%02ld", n);
    if (const Term* t = locales_.term(key, "long", gender)) return t->single;
  }
  std::string suffix;
  char key[32];
  std::snprintf(key, sizeof key, "ordinal-%02ld", n % 100);
  const Term* two = locales_.ordinal_term(key, gender);
  if (n % 100 >= 10 && two && (two->match != "whole-number" || n < 100)) {
    suffix = two->single;
  } else {
    std::snprintf(key, sizeof key, "ordinal-%02ld", n % 10);
    const Term* one = locales_.ordinal_term(key, gender);
    bool fits = one && (one->match != "last-two-digits" || n % 100 == n % 10) &&
                (one->match != "whole-number" || n == n % 10);
    if (fits) {
      suffix = one->single;
    } else if (const Term* general = locales_.ordinal_term("ordinal", gender)) {
      suffix = general->single;
    }
  }
  return std::to_string(n) + suffix;
}

// The gender of the term named like the variable picks the ordinal form.
std::string Engine::gender_of(const std::string& variable_name) {
  for (const char* form : {"long", "short"}) {
    if (const Term* t = locales_.term(variable_name, form)) return t->gender;
  }
  return "";
}

// Renders each number of a numeric value in a form, keeping the
// separators between them.
std::string Engine::format_numbers(const std::string& value, const std::string& form,
                                   const std::string& gender) {
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] >= '0' && value[i] <= '9') {
      std::size_t start = i;
      while (i < value.size() && value[i] >= '0' && value[i] <= '9') ++i;
      long n = std::stol(value.substr(start, std::min<std::size_t>(i - start, 9)));
      bool letters_follow = i < value.size() && std::isalpha(static_cast<unsigned char>(value[i]));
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

Piece Engine::render_number(const Node& node, Context& ctx) {
  std::string var = node.attr_or("variable", "");
  ++ctx.vars_called;
  std::string value = variable(var, ctx);
  if (value.empty()) return {};
  if (ctx.in_substitute) ctx.substitute_shown.insert(var);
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

// Ranges between two numbers become ranges with the locale's delimiter
// (and, for pages, the style's page-range format); an escaped hyphen
// "\-" is a plain hyphen; "&" is the "and" symbol of the locale.
std::string Engine::format_ranges(const std::string& value, bool pages) {
  auto tokens = number_tokens(trimmed(value));
  std::string out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const NumberToken& t = tokens[i];
    if (t.word) {
      out += t.text;
      continue;
    }
    std::string between = trimmed(t.text);
    bool range = i > 0 && i + 1 < tokens.size() && tokens[i - 1].numeric && tokens[i + 1].numeric &&
                 is_range_separator(between);
    if (range) {
      std::string last = tokens[i + 1].text;
      std::string first = tokens[i - 1].text;
      out.erase(out.size() - first.size());
      out += pages ? range_of(first, last, between) : first + "\xE2\x80\x93" + last;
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

namespace {

// A page's letters before its number ("N" of "N110"), and the number.
std::pair<std::string, std::string> prefix_and_number(const std::string& page) {
  std::size_t digits = page.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(page[digits - 1]))) --digits;
  return {page.substr(0, digits), page.substr(digits)};
}

}  // namespace

std::string Engine::range_of(const std::string& first, const std::string& last,
                             const std::string& separator) {
  std::string delimiter = locales_.term_text("page-range-delimiter");
  if (delimiter.empty()) delimiter = "\xE2\x80\x93";
  if (!page_range_format_.empty() && (!is_digits(first) || !is_digits(last))) {
    // Pages with letters before their numbers form a range only when
    // both have the same letters: the numbers are then formatted, and the
    // letters shown once (twice when expanded). Otherwise the pages stay
    // as written, joined by their hyphen. Pages of letters alone (roman
    // numerals) are a range as they are.
    auto [first_prefix, first_number] = prefix_and_number(first);
    auto [last_prefix, last_number] = prefix_and_number(last);
    if (first_number.empty() && last_number.empty()) return first + delimiter + last;
    if (first_number.empty() || last_number.empty() || first_prefix != last_prefix)
      return first + separator + last;
    std::string numbers = range_of(first_number, last_number, separator);
    std::string second = numbers.substr(numbers.find(delimiter) + delimiter.size());
    return first + delimiter + (page_range_format_ == "expanded" ? last_prefix : "") + second;
  }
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

}  // namespace mirvel::citer::processor
