#include "mirvel/citer/entry.hpp"

#include <charconv>

#include "velmora/ascii.hpp"

namespace mirvel::citer::entry {
namespace {

using velmora::is_ascii_alnum;
using velmora::is_ascii_digit;
using velmora::is_ascii_letter;

std::string_view trim_spaces(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Length of a separator between numbers at the start of text: "-", "–"
// (U+2013), ",", "&" or "and", with spaces around it; 0 when none.
std::size_t separator_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t mark = i;
  if (text.substr(i, 3) == "\xE2\x80\x93") {
    i += 3;
  } else if (text.substr(i, 3) == "and") {
    i += 3;
  } else if (i < text.size() && (text[i] == '-' || text[i] == ',' || text[i] == '&')) {
    ++i;
  }
  if (i == mark) return 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Length of one number with optional letters before and after; 0 when the
// text does not start with one.
std::size_t number_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_ascii_letter(text[i])) ++i;
  std::size_t digits = i;
  while (i < text.size() && is_ascii_digit(text[i])) ++i;
  if (i == digits) return 0;
  while (i < text.size() && is_ascii_letter(text[i])) ++i;
  return i;
}

std::optional<int> read_int(std::string_view text, std::size_t min_digits, std::size_t max_digits) {
  if (text.size() < min_digits || text.size() > max_digits) return std::nullopt;
  for (char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
  }
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool all_of(std::string_view text, bool (*pred)(char32_t)) {
  for (char c : text) {
    if (!pred(c)) return false;
  }
  return true;
}

bool is_language_subtag(std::string_view t) {
  return ((t.size() >= 2 && t.size() <= 3) || (t.size() >= 5 && t.size() <= 8)) &&
         all_of(t, is_ascii_letter);
}
bool is_script_subtag(std::string_view t) {
  return t.size() == 4 && all_of(t, is_ascii_letter);
}
bool is_region_subtag(std::string_view t) {
  return (t.size() == 2 && all_of(t, is_ascii_letter)) ||
         (t.size() == 3 && all_of(t, is_ascii_digit));
}
bool is_variant_subtag(std::string_view t) {
  return ((t.size() >= 5 && t.size() <= 8) && all_of(t, is_ascii_alnum)) ||
         (t.size() == 4 && is_ascii_digit(t[0]) && all_of(t, is_ascii_alnum));
}

std::vector<std::string_view> split_subtags(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-' || text[i] == '_') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool is_lower_ascii_equal(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (velmora::ascii_lower(text[i]) != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Numeric> parse_numeric(std::string_view text) {
  std::string_view rest = trim_spaces(text);
  if (rest.empty()) return std::nullopt;
  while (true) {
    std::size_t n = number_length(rest);
    if (n == 0) return std::nullopt;
    rest.remove_prefix(n);
    if (rest.empty()) return Numeric{std::string(trim_spaces(text))};
    std::size_t s = separator_length(rest);
    if (s == 0) return std::nullopt;
    rest.remove_prefix(s);
  }
}

std::optional<Date> parse_date_text(std::string_view text) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '-') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() > 3) return std::nullopt;
  auto year = read_int(parts[0], 1, 9);
  if (!year) return std::nullopt;
  Date date;
  date.year = negative ? -*year : *year;
  if (parts.size() >= 2) {
    auto month = read_int(parts[1], 1, 2);
    if (!month || *month < 1 || *month > 12) return std::nullopt;
    date.month = static_cast<std::uint8_t>(*month - 1);
  }
  if (parts.size() == 3) {
    auto day = read_int(parts[2], 1, 2);
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    date.day = static_cast<std::uint8_t>(*day - 1);
  }
  return date;
}

std::optional<std::string> parse_url(std::string_view text) {
  std::string_view url = trim_spaces(text);
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_ascii_letter(url[0]))
    return std::nullopt;
  std::string_view scheme = url.substr(0, colon);
  for (char c : scheme) {
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  for (std::string_view special : {"http", "https", "ftp", "ws", "wss"}) {
    if (!is_lower_ascii_equal(scheme, special)) continue;
    std::string_view rest = url.substr(colon + 1);
    while (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.remove_prefix(1);
    std::size_t host_end = rest.find_first_of("/\\?#");
    std::string_view authority = rest.substr(0, host_end);
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::size_t port = host.rfind(':');
    if (port != std::string_view::npos && host.find(']') == std::string_view::npos) {
      host = host.substr(0, port);
    }
    if (host.empty() || host.find_first_of(" <>^|%\t\n\r") != std::string_view::npos) {
      return std::nullopt;
    }
  }
  return std::string(url);
}

std::optional<std::string> parse_language(std::string_view text) {
  if (is_lower_ascii_equal(text, "root")) return std::string(text);
  auto parts = split_subtags(text);
  std::size_t i = 0;
  if (is_language_subtag(parts[0])) {
    i = 1;
    if (i < parts.size() && is_script_subtag(parts[i])) ++i;
  } else if (is_script_subtag(parts[0])) {
    i = 1;
  } else {
    return std::nullopt;
  }
  if (i < parts.size() && is_region_subtag(parts[i])) ++i;
  while (i < parts.size() && is_variant_subtag(parts[i])) ++i;
  if (i != parts.size()) return std::nullopt;
  return std::string(text);
}

}  // namespace mirvel::citer::entry
