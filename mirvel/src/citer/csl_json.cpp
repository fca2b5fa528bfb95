#include "mirvel/citer/csl_json.hpp"

#include <charconv>
#include <climits>
#include <functional>
#include <utility>

#include "mirvel/citer/variables.hpp"

namespace mirvel::citer::csl_json {
namespace {

namespace json = velmora::json;
using entry::Entry;
using entry::Kind;
using entry::Person;

// A record error: its message and the byte offset at which reading stopped.
struct RecordError {
  std::string message;
  std::size_t offset;
};

// Walks a text that the JSON reader has already accepted, value by value,
// mapping objects onto the records. Syntax needs no checks here; only the
// shapes of the records do.
class RecordReader {
 public:
  explicit RecordReader(std::string_view text) : text_(text) {}

  std::vector<CslJsonItem> read_items() {
    std::vector<CslJsonItem> items;
    read_array("a sequence", [&] { items.push_back(read_item()); });
    return items;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  char peek() {
    skip_space();
    return text_[pos_];
  }

  // Skips one value; returns its text.
  std::string_view skip_value() {
    skip_space();
    std::size_t start = pos_;
    char c = text_[pos_];
    if (c == '"') {
      skip_string();
    } else if (c == '[' || c == '{') {
      int depth = 0;
      do {
        char d = text_[pos_];
        if (d == '"') {
          skip_string();
          continue;
        }
        if (d == '[' || d == '{') ++depth;
        if (d == ']' || d == '}') --depth;
        ++pos_;
      } while (depth > 0);
    } else {
      while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != ']' &&
             text_[pos_] != '}' && text_[pos_] != ' ' && text_[pos_] != '\n' &&
             text_[pos_] != '\t' && text_[pos_] != '\r') {
        ++pos_;
      }
    }
    return text_.substr(start, pos_ - start);
  }

  void skip_string() {
    ++pos_;
    while (text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    ++pos_;
  }

  [[noreturn]] void fail(std::string message) { throw RecordError{std::move(message), pos_}; }

  [[noreturn]] void fail_type(std::string_view value_text, std::string_view expected) {
    fail("invalid type: " + json::describe_value(json::parse(value_text)) + ", expected " +
         std::string(expected));
  }

  bool take_null() {
    if (peek() != 'n') return false;
    pos_ += 4;
    return true;
  }

  template <typename Each>
  void read_array(std::string_view expected, Each&& each) {
    if (peek() != '[') fail_type(skip_value(), expected);
    ++pos_;
    while (peek() != ']') {
      each();
      if (peek() == ',') ++pos_;
    }
    ++pos_;
  }

  // Reads an object member by member; `field` reads the value of a known
  // name and returns false for any other name, whose value is then skipped.
  template <typename Field>
  void read_object(std::string_view expected, Field&& field) {
    if (peek() != '{') fail_type(skip_value(), expected);
    ++pos_;
    std::vector<std::string> seen;
    while (peek() != '}') {
      std::string name = json::parse(skip_value()).get_if<std::string>()[0];
      peek();
      ++pos_;  // ':'
      std::size_t before = pos_;
      if (!field(name)) {
        skip_value();
      } else {
        for (const auto& s : seen) {
          if (s == name) {
            pos_ = before;
            skip_value();
            fail("duplicate field `" + name + "`");
          }
        }
        seen.push_back(name);
      }
      if (peek() == ',') ++pos_;
    }
    ++pos_;
  }

  void read_text(std::optional<std::string>& out) {
    if (take_null()) return;
    std::string_view value = skip_value();
    if (value[0] != '"') fail_type(value, "a string");
    out = *json::parse(value).get_if<std::string>();
  }

  void read_field(std::optional<std::string>& out) { read_text(out); }
  void read_field(std::optional<json::Value>& out) { read_any(out); }
  void read_field(std::optional<std::vector<CslName>>& out) { read_names(out); }
  void read_field(std::optional<CslDate>& out) { read_date(out); }

  void read_any(std::optional<json::Value>& out) {
    if (take_null()) return;
    out = json::parse(skip_value());
  }

  void read_names(std::optional<std::vector<CslName>>& out) {
    if (take_null()) return;
    std::vector<CslName> names;
    read_array("a sequence", [&] { names.push_back(read_name()); });
    out = std::move(names);
  }

  CslName read_name() {
    CslName name;
    read_object("struct CslName", [&](const std::string& key) {
      std::optional<std::string>* field = key == "family"    ? &name.family
                                          : key == "given"   ? &name.given
                                          : key == "literal" ? &name.literal
                                          : key == "non-dropping-particle"
                                              ? &name.non_dropping_particle
                                          : key == "dropping-particle" ? &name.dropping_particle
                                          : key == "suffix"            ? &name.suffix
                                                                       : nullptr;
      if (!field) return false;
      read_text(*field);
      return true;
    });
    return name;
  }

  void read_date(std::optional<CslDate>& out) {
    if (take_null()) return;
    CslDate date;
    read_object("struct CslDate", [&](const std::string& key) {
      if (key == "raw") {
        read_text(date.raw);
      } else if (key == "date-parts") {
        if (take_null()) return true;
        std::vector<std::vector<json::Value>> parts;
        read_array("a sequence", [&] {
          std::vector<json::Value> one;
          read_array("a sequence", [&] { one.push_back(json::parse(skip_value())); });
          parts.push_back(std::move(one));
        });
        date.date_parts = std::move(parts);
      } else {
        return false;
      }
      return true;
    });
    out = std::move(date);
  }

  CslJsonItem read_item() {
    CslJsonItem item;
    std::optional<std::string> id;
    read_object("struct CslJsonItem", [&](const std::string& key) {
      if (key == "id") {
        read_text(id);
        return true;
      }
#define MIRVEL_CSL_JSON_READ(form, member, name) \
  if (key == name) {                             \
    read_field(item.member);                     \
    return true;                                 \
  }
      MIRVEL_CSL_JSON_ITEM_FIELDS(MIRVEL_CSL_JSON_READ)
#undef MIRVEL_CSL_JSON_READ
      if (!is_other_variable(key)) return false;
      std::optional<json::Value> value;
      read_any(value);
      if (value) item.variables[key] = std::move(*value);
      return true;
    });
    if (!id) fail("missing field `id`");
    item.id = std::move(*id);
    return item;
  }
};

Kind kind_of(const std::optional<std::string>& type) {
  static const std::vector<std::pair<std::string_view, Kind>> kinds = {
      {"article", Kind::Article},
      {"article-journal", Kind::Article},
      {"article-magazine", Kind::Article},
      {"review", Kind::Article},
      {"review-book", Kind::Article},
      {"chapter", Kind::Chapter},
      {"entry", Kind::Entry},
      {"entry-dictionary", Kind::Entry},
      {"entry-encyclopedia", Kind::Entry},
      {"report", Kind::Report},
      {"thesis", Kind::Thesis},
      {"webpage", Kind::Web},
      {"graphic", Kind::Artwork},
      {"figure", Kind::Artwork},
      {"patent", Kind::Patent},
      {"legal_case", Kind::Case},
      {"article-newspaper", Kind::Newspaper},
      {"bill", Kind::Legislation},
      {"legislation", Kind::Legislation},
      {"regulation", Kind::Legislation},
      {"treaty", Kind::Legislation},
      {"manuscript", Kind::Manuscript},
      {"post", Kind::Post},
      {"speech", Kind::Performance},
      {"performance", Kind::Performance},
      {"periodical", Kind::Periodical},
      {"book", Kind::Book},
      {"post-weblog", Kind::Blog},
      {"standard", Kind::Standard},
      {"paper-conference", Kind::ConferencePaper},
      {"broadcast", Kind::Video},
      {"motion_picture", Kind::Video},
      {"song", Kind::Audio},
      {"musical_score", Kind::Audio},
  };
  if (!type) return Kind::Article;
  for (const auto& [name, kind] : kinds) {
    if (name == *type) return kind;
  }
  return Kind::Misc;
}

std::optional<Person> person_of(const CslName& name) {
  if (name.literal) return Person{*name.literal, {}, {}, {}, {}};
  if (!name.family) return std::nullopt;
  Person person{*name.family, name.given, name.non_dropping_particle, name.suffix, {}};
  person.dropping_particle = name.dropping_particle;
  return person;
}

std::vector<Person> persons_of(const std::vector<CslName>& names) {
  std::vector<Person> persons;
  for (const auto& name : names) {
    if (auto person = person_of(name)) persons.push_back(std::move(*person));
  }
  return persons;
}

// A year string: an optional sign, then decimal digits only, in range.
std::optional<std::int32_t> year_of_text(std::string_view text) {
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return std::nullopt;
  }
  if (text.empty() || text[0] == '+') return std::nullopt;
  std::int32_t year = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), year);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return year;
}

// A year given as a JSON integer: its value when it fits 32 bits.
std::optional<std::int32_t> year_of(const json::Value& value) {
  if (auto text = value.get_if<std::string>()) return year_of_text(*text);
  if (auto u = value.get_if<std::uint64_t>()) {
    if (*u <= static_cast<std::uint64_t>(INT32_MAX)) return static_cast<std::int32_t>(*u);
  }
  if (auto n = value.get_if<std::int64_t>()) {
    if (*n >= INT32_MIN) return static_cast<std::int32_t>(*n);
  }
  return std::nullopt;
}

// A JSON integer in [1, max], minus one.
std::optional<std::uint8_t> ordinal_of(const json::Value& value, std::uint64_t max) {
  auto u = value.get_if<std::uint64_t>();
  if (!u || *u < 1 || *u > max) return std::nullopt;
  return static_cast<std::uint8_t>(*u - 1);
}

std::optional<entry::Date> date_of(const std::vector<json::Value>& first) {
  if (first.empty()) return std::nullopt;
  auto year = year_of(first[0]);
  if (!year) return std::nullopt;
  entry::Date out;
  out.year = *year;
  if (first.size() > 1) out.month = ordinal_of(first[1], 12);
  if (first.size() > 2) out.day = ordinal_of(first[2], 31);
  return out;
}

// The end of a date range: the second date of "date-parts".
std::optional<entry::Date> end_of(const CslDate& date) {
  if (!date.date_parts || date.date_parts->size() < 2) return std::nullopt;
  return date_of((*date.date_parts)[1]);
}

std::optional<entry::Date> date_of(const CslDate& date) {
  if (date.date_parts && !date.date_parts->empty()) {
    return date_of(date.date_parts->front());
  }
  if (date.raw) return entry::parse_date_text(*date.raw);
  return std::nullopt;
}

// One date, or two for a range; empty when there is none.
std::vector<entry::Date> dates_of(const CslDate& date) {
  std::vector<entry::Date> out;
  if (auto start = date_of(date)) {
    out.push_back(*start);
    if (auto end = end_of(date)) out.push_back(*end);
  }
  return out;
}

// A date variable written as an object, read leniently: a part that is
// not a date leaves the variable out.
std::optional<CslDate> csl_date_of(const json::Value& value) {
  const auto* object = value.get_if<json::Object>();
  if (!object) return std::nullopt;
  CslDate date;
  if (const json::Value* raw = object->find("raw")) {
    if (const auto* text = raw->get_if<std::string>()) date.raw = *text;
  }
  if (const json::Value* parts = object->find("date-parts")) {
    const auto* list = parts->get_if<json::Array>();
    if (!list) return std::nullopt;
    std::vector<std::vector<json::Value>> all;
    for (const auto& one : *list) {
      const auto* inner = one.get_if<json::Array>();
      if (!inner) return std::nullopt;
      all.push_back(*inner);
    }
    date.date_parts = std::move(all);
  }
  return date;
}

std::vector<Person> csl_names_of(const json::Value& value) {
  std::vector<CslName> names;
  const auto* list = value.get_if<json::Array>();
  if (!list) return {};
  for (const auto& one : *list) {
    const auto* object = one.get_if<json::Object>();
    if (!object) return {};
    CslName name;
    auto text = [&](const char* key) -> std::optional<std::string> {
      const json::Value* v = object->find(key);
      const auto* t = v ? v->get_if<std::string>() : nullptr;
      return t ? std::optional<std::string>(*t) : std::nullopt;
    };
    name.family = text("family");
    name.given = text("given");
    name.literal = text("literal");
    name.non_dropping_particle = text("non-dropping-particle");
    name.dropping_particle = text("dropping-particle");
    name.suffix = text("suffix");
    names.push_back(std::move(name));
  }
  return persons_of(names);
}

// The CSL variables beyond the record's fields, each in its own form.
void add_other_variables(const CslJsonItem& item, Entry& e) {
  for (const auto& [name, value] : item.variables) {
    switch (*variables::form_of(name)) {
      case variables::Form::Text:
        if (const auto* text = value.get_if<std::string>()) e.variables[name] = *text;
        break;
      case variables::Form::Number:
        if (value.get_if<std::string>() || value.kind() == json::Value::Kind::Unsigned ||
            value.kind() == json::Value::Kind::Negative ||
            value.kind() == json::Value::Kind::Float) {
          auto number = json_value_to_maybe_numeric(value);
          auto* numeric = std::get_if<entry::Numeric>(&number);
          e.variables[name] = numeric ? numeric->text : std::get<std::string>(number);
        }
        break;
      case variables::Form::Date:
        if (auto date = csl_date_of(value)) {
          auto dates = dates_of(*date);
          if (!dates.empty()) e.dates[name] = std::move(dates);
        }
        break;
      case variables::Form::Names:
        if (auto persons = csl_names_of(value); !persons.empty())
          e.names[name] = std::move(persons);
        break;
    }
  }
}

Kind parent_kind(const std::optional<std::string>& type) {
  if (type && *type == "paper-conference") return Kind::Proceedings;
  if (type && *type == "chapter") return Kind::Book;
  return Kind::Periodical;
}

Entry convert_item(const CslJsonItem& item) {
  Entry e(item.id, kind_of(item.type));
  e.title = item.title;
  if (item.author) e.authors = persons_of(*item.author);
  if (item.editor) e.editors = persons_of(*item.editor);
  if (item.translator) e.translators = persons_of(*item.translator);
  if (item.issued) {
    e.date = date_of(*item.issued);
    if (e.date) e.date_end = end_of(*item.issued);
  }
  if (item.accessed) {
    auto accessed = dates_of(*item.accessed);
    if (!accessed.empty()) e.dates["accessed"] = std::move(accessed);
  }
  if (item.number_of_pages) e.variables["number-of-pages"] = *item.number_of_pages;
  if (item.collection_title && !item.container_title)
    e.variables["collection-title"] = *item.collection_title;
  add_other_variables(item, e);
  if (item.publisher || item.publisher_place)
    e.publisher = entry::Publisher{item.publisher, item.publisher_place};
  if (item.volume) e.volume = json_value_to_maybe_numeric(*item.volume);
  if (item.issue) e.issue = json_value_to_maybe_numeric(*item.issue);
  e.page_range = item.page;
  if (item.edition) e.edition = json_value_to_maybe_numeric(*item.edition);
  e.doi = item.doi;
  if (item.url) e.url = entry::parse_url(*item.url);
  e.isbn = item.isbn;
  e.issn = item.issn;
  e.pmid = item.pmid;
  e.pmcid = item.pmcid;
  e.abstract = item.abstract;
  e.note = item.note;
  if (item.language) e.language = entry::parse_language(*item.language);
  e.genre = item.genre;
  if (item.container_title) {
    Entry parent("_parent_" + item.id, parent_kind(item.type));
    parent.title = item.container_title;
    if (item.collection_title) {
      Entry grandparent("_grandparent_" + item.id, Kind::Anthology);
      grandparent.title = item.collection_title;
      parent.parents.push_back(std::move(grandparent));
    }
    e.parents.push_back(std::move(parent));
  }
  if (item.number) e.serial_numbers["number"] = *item.number;
  return e;
}

}  // namespace

bool is_other_variable(std::string_view key) {
#define MIRVEL_CSL_JSON_IS_FIELD(form, member, name) \
  if (key == name) return false;
  MIRVEL_CSL_JSON_ITEM_FIELDS(MIRVEL_CSL_JSON_IS_FIELD)
#undef MIRVEL_CSL_JSON_IS_FIELD
  return key != "id" && variables::form_of(key) && !variables::is_made_by_processor(key);
}

std::variant<std::vector<CslJsonItem>, std::string> load_csl_json(std::string_view text) {
  const std::string failure = "Failed to parse CSL JSON: ";
  try {
    json::parse(text);
  } catch (const json::ParseError& error) {
    return failure + error.what();
  }
  try {
    return RecordReader(text).read_items();
  } catch (const RecordError& error) {
    return failure + json::describe_error(error.message, json::position_of(text, error.offset));
  }
}

Converted convert_csl_json(const std::vector<CslJsonItem>& items) {
  Converted out;
  out.entries.reserve(items.size());
  for (const auto& item : items) {
    out.entries.push_back(convert_item(item));
    if (item.citation_key && *item.citation_key != item.id)
      out.aliases[*item.citation_key] = item.id;
  }
  return out;
}

entry::MaybeNumeric json_value_to_maybe_numeric(const json::Value& value) {
  std::string text =
      value.get_if<std::string>() ? *value.get_if<std::string>() : json::write_compact(value);
  if (auto number = entry::parse_numeric(text)) return *number;
  return text;
}

}  // namespace mirvel::citer::csl_json
