#pragma once

// CSL JSON bibliographies: the item records read strictly from the text of a
// "references.json" file, and their conversion into bibliography entries.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mirvel/citer/entry.hpp"
#include "velmora/json.hpp"

namespace mirvel::citer::csl_json {

struct CslName {
  std::optional<std::string> family;
  std::optional<std::string> given;
  std::optional<std::string> literal;
  std::optional<std::string> non_dropping_particle;
  std::optional<std::string> dropping_particle;
  std::optional<std::string> suffix;
  bool operator==(const CslName&) const = default;
};

struct CslDate {
  // Each inner list is one date: year, month, day, as written.
  std::optional<std::vector<std::vector<velmora::json::Value>>> date_parts;
  std::optional<std::string> raw;
  bool operator==(const CslDate&) const = default;
};

struct CslJsonItem {
  std::string id;
  std::optional<std::string> type;
  std::optional<std::string> title;
  std::optional<std::vector<CslName>> author;
  std::optional<std::vector<CslName>> editor;
  std::optional<std::vector<CslName>> translator;
  std::optional<CslDate> issued;
  std::optional<CslDate> accessed;
  std::optional<std::string> container_title;
  std::optional<std::string> collection_title;
  std::optional<std::string> publisher;
  std::optional<std::string> publisher_place;
  std::optional<velmora::json::Value> volume;
  std::optional<velmora::json::Value> issue;
  std::optional<std::string> page;
  std::optional<std::string> number_of_pages;
  std::optional<velmora::json::Value> edition;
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
  std::optional<std::string> number;
  std::optional<std::string> citation_key;
  bool operator==(const CslJsonItem&) const = default;
};

// The items of one bibliography text in array order, or the message
// "Failed to parse CSL JSON: " + the reader's description of the first error.
std::variant<std::vector<CslJsonItem>, std::string> load_csl_json(std::string_view text);

struct Converted {
  std::vector<entry::Entry> entries;
  entry::KeyAliases aliases;
};

// One entry per item, in item order, and the key aliases ("citation-key" ->
// "id" where they differ). Values it cannot use are left out silently.
Converted convert_csl_json(const std::vector<CslJsonItem>& items);

// The number the numeric parser reads from the value's text, or that text.
entry::MaybeNumeric json_value_to_maybe_numeric(const velmora::json::Value& value);

}  // namespace mirvel::citer::csl_json
