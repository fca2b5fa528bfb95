#include "mirvel/citer/item.hpp"

#include <variant>

namespace mirvel::citer::item {
namespace {

using entry::Kind;

Name name_of(const entry::Person& person) {
  Name name;
  if (!person.given_name && !person.prefix && !person.suffix && !person.dropping_particle) {
    // A name alone (an organisation, a literal name) is not split.
    name.literal = person.name;
    return name;
  }
  name.family = person.name;
  name.given = person.given_name.value_or("");
  name.non_dropping_particle = person.prefix.value_or("");
  name.dropping_particle = person.dropping_particle.value_or("");
  name.suffix = person.suffix.value_or("");
  return name;
}

void set_names(Item& item, const char* variable, const std::vector<entry::Person>& persons) {
  if (persons.empty()) return;
  auto& names = item.names[variable];
  names.clear();
  for (const auto& person : persons) names.push_back(name_of(person));
}

void set(Item& item, const char* variable, const std::optional<std::string>& value) {
  if (value) item.variables[variable] = *value;
}

void set(Item& item, const char* variable, const std::optional<entry::MaybeNumeric>& value) {
  if (!value) return;
  if (auto* number = std::get_if<entry::Numeric>(&*value)) {
    item.variables[variable] = number->text;
  } else {
    item.variables[variable] = std::get<std::string>(*value);
  }
}

DateParts parts_of(const entry::Date& date) {
  DateParts parts;
  parts.year = date.year;
  parts.has_year = true;
  if (date.month) parts.month = *date.month + 1;
  if (date.day) parts.day = *date.day + 1;
  return parts;
}

}  // namespace

std::string csl_type(Kind kind) {
  switch (kind) {
    case Kind::Article:
      return "article-journal";
    case Kind::Chapter:
      return "chapter";
    case Kind::Entry:
      return "entry-encyclopedia";
    case Kind::Report:
      return "report";
    case Kind::Thesis:
      return "thesis";
    case Kind::Web:
      return "webpage";
    case Kind::Artwork:
      return "graphic";
    case Kind::Patent:
      return "patent";
    case Kind::Case:
      return "legal_case";
    case Kind::Newspaper:
      return "article-newspaper";
    case Kind::Legislation:
      return "legislation";
    case Kind::Manuscript:
      return "manuscript";
    case Kind::Post:
      return "post";
    case Kind::Performance:
      return "speech";
    case Kind::Periodical:
      return "periodical";
    case Kind::Book:
    case Kind::Anthology:
      return "book";
    case Kind::Blog:
      return "post-weblog";
    case Kind::Standard:
      return "standard";
    case Kind::ConferencePaper:
      return "paper-conference";
    case Kind::Video:
      return "motion_picture";
    case Kind::Audio:
      return "song";
    case Kind::Proceedings:
      return "book";
    case Kind::Misc:
      return "document";
  }
  return "document";
}

Item from_entry(const entry::Entry& e) {
  Item item;
  item.id = e.key;
  item.type = csl_type(e.kind);
  // The variables without a field of their own first: a field of the same
  // name holds the value the entry's readers settled on.
  item.variables = e.variables;
  for (const auto& [variable, persons] : e.names) set_names(item, variable.c_str(), persons);
  for (const auto& [variable, dates] : e.dates) {
    DateValue value;
    for (const auto& date : dates) value.parts.push_back(parts_of(date));
    item.dates[variable] = std::move(value);
  }
  set(item, "title", e.title);
  set_names(item, "author", e.authors);
  set_names(item, "editor", e.editors);
  set_names(item, "translator", e.translators);
  if (e.date) {
    DateValue issued{{parts_of(*e.date)}, "", e.date->approximate};
    if (e.date_end) issued.parts.push_back(parts_of(*e.date_end));
    item.dates["issued"] = std::move(issued);
  }
  if (e.publisher) {
    set(item, "publisher", e.publisher->name);
    set(item, "publisher-place", e.publisher->location);
  }
  set(item, "volume", e.volume);
  set(item, "issue", e.issue);
  set(item, "edition", e.edition);
  set(item, "page", e.page_range);
  set(item, "DOI", e.doi);
  set(item, "URL", e.url);
  set(item, "ISBN", e.isbn);
  set(item, "ISSN", e.issn);
  set(item, "PMID", e.pmid);
  set(item, "PMCID", e.pmcid);
  set(item, "abstract", e.abstract);
  set(item, "note", e.note);
  set(item, "language", e.language);
  set(item, "genre", e.genre);
  for (const auto& [key, value] : e.serial_numbers) item.variables[key] = value;
  if (!e.parents.empty()) {
    const auto& parent = e.parents.front();
    set(item, "container-title", parent.title);
    set_names(item, "container-author", parent.authors);
    if (!parent.parents.empty()) set(item, "collection-title", parent.parents.front().title);
  }
  return item;
}

}  // namespace mirvel::citer::item
