#pragma once

// The citation processor's view of one work: its CSL item type and its CSL
// variables (ordinary and number variables as text, name variables, date
// variables), made from a bibliography entry.

#include <map>
#include <string>
#include <vector>

#include "mirvel/citer/entry.hpp"

namespace mirvel::citer::item {

struct Name {
  std::string family;
  std::string given;
  std::string non_dropping_particle;
  std::string dropping_particle;
  std::string suffix;
  std::string literal;
  bool comma_suffix = false;
  bool static_ordering = false;
};

// One date of a date variable; 0 marks a part that is absent. Season 1 to 4
// stands in for a month.
struct DateParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int season = 0;
  bool has_year = false;
};

struct DateValue {
  std::vector<DateParts> parts;  // one date, or two for a range
  std::string literal;
  bool circa = false;
};

struct Item {
  std::string id;
  std::string type;
  std::map<std::string, std::string> variables;
  std::map<std::string, std::vector<Name>> names;
  std::map<std::string, DateValue> dates;
};

// The CSL item type a style's conditions see for an entry kind.
std::string csl_type(entry::Kind kind);

// The item of an entry: its facets as CSL variables, the parent's title as
// "container-title" and the grandparent's as "collection-title".
Item from_entry(const entry::Entry& entry);

}  // namespace mirvel::citer::item
