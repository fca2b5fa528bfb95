#pragma once

// Bibliography entries: the record of one cited work as the bibliography
// readers (CSL JSON, BibTeX) make it and the citation processor reads it, and
// the value parsers those readers share.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace mirvel::citer::entry {

enum class Kind {
  Article,
  Chapter,
  Entry,
  Report,
  Thesis,
  Web,
  Artwork,
  Patent,
  Case,
  Newspaper,
  Legislation,
  Manuscript,
  Post,
  Performance,
  Periodical,
  Book,
  Blog,
  Standard,
  ConferencePaper,
  Video,
  Audio,
  Misc,
  // Kinds of parent entries only.
  Proceedings,
  Anthology,
};

struct Person {
  std::string name;
  std::optional<std::string> given_name;
  std::optional<std::string> prefix;
  std::optional<std::string> suffix;
  std::optional<std::string> alias;
  // A particle that goes with the given name when the name is inverted
  // ("Brandt, Ahasver von"); `prefix` is the one that stays with the family
  // name ("van Gogh").
  std::optional<std::string> dropping_particle;
  bool operator==(const Person&) const = default;
};

// A calendar date; month 0 is January, day 0 the first of the month.
struct Date {
  std::int32_t year = 0;
  std::optional<std::uint8_t> month;
  std::optional<std::uint8_t> day;
  bool approximate = false;
  bool operator==(const Date&) const = default;
};

// A number as the numeric parser accepts it: one or more numbers, each with
// optional letters before or after, joined by "-", "–", ",", "&" or "and".
struct Numeric {
  std::string text;
  bool operator==(const Numeric&) const = default;
};

using MaybeNumeric = std::variant<Numeric, std::string>;

struct Publisher {
  std::optional<std::string> name;
  std::optional<std::string> location;
  bool operator==(const Publisher&) const = default;
};

struct Entry {
  std::string key;
  Kind kind = Kind::Misc;
  std::optional<std::string> title;
  std::vector<Person> authors;
  std::vector<Person> editors;
  std::vector<Person> translators;
  std::optional<Date> date;
  std::optional<Date> date_end;  // when the date is a range
  std::optional<Publisher> publisher;
  std::optional<MaybeNumeric> volume;
  std::optional<MaybeNumeric> issue;
  std::optional<MaybeNumeric> edition;
  std::optional<std::string> page_range;
  std::optional<std::string> doi;
  std::optional<std::string> url;
  std::optional<std::string> isbn;
  std::optional<std::string> issn;
  std::optional<std::string> pmid;
  std::optional<std::string> pmcid;
  std::optional<std::string> abstract;
  std::optional<std::string> note;
  std::optional<std::string> language;
  std::optional<std::string> genre;
  std::vector<Entry> parents;
  std::map<std::string, std::string> serial_numbers;
  // The CSL variables that the fields above do not hold, by CSL name: text
  // and number variables, name variables, and date variables (one date, or
  // two for a range).
  std::map<std::string, std::string> variables;
  std::map<std::string, std::vector<Person>> names;
  std::map<std::string, std::vector<Date>> dates;

  explicit Entry(std::string key_ = {}, Kind kind_ = Kind::Misc)
      : key(std::move(key_)), kind(kind_) {}
  bool operator==(const Entry&) const = default;
};

// Alternative citation key -> entry key.
using KeyAliases = std::unordered_map<std::string, std::string>;

// The numeric parser: the text trimmed when it is a number in the sense of
// Numeric, otherwise nothing.
std::optional<Numeric> parse_numeric(std::string_view text);

// The date-text parser: "YYYY", "YYYY-MM" or "YYYY-MM-DD" (the year may carry
// a minus sign), with month and day in range; otherwise nothing.
std::optional<Date> parse_date_text(std::string_view text);

// An absolute URL: a scheme, ":" and, for the schemes with hosts (http,
// https, ftp, ws, wss), a non-empty host without spaces. The text comes back
// with leading and trailing controls and spaces removed.
std::optional<std::string> parse_url(std::string_view text);

// A Unicode language identifier such as "en", "en-US", "zh_Hant_TW" or
// "root"; the text comes back unchanged.
std::optional<std::string> parse_language(std::string_view text);

}  // namespace mirvel::citer::entry
