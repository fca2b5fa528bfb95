#pragma once

// CSL JSON bibliographies: the item records read strictly from the text of a
// "references.json" file, and their conversion into bibliography entries.

#include <map>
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

// The fields of an item record, in order: the form of the value, the
// member and the JSON key. The record and its reader are both made from
// this one list.
#define MIRVEL_CSL_JSON_ITEM_FIELDS(X)          \
  X(Text, type, "type")                         \
  X(Text, title, "title")                       \
  X(Names, author, "author")                    \
  X(Names, editor, "editor")                    \
  X(Names, translator, "translator")            \
  X(Date, issued, "issued")                     \
  X(Date, accessed, "accessed")                 \
  X(Text, container_title, "container-title")   \
  X(Text, collection_title, "collection-title") \
  X(Text, publisher, "publisher")               \
  X(Text, publisher_place, "publisher-place")   \
  X(Any, volume, "volume")                      \
  X(Any, issue, "issue")                        \
  X(Text, page, "page")                         \
  X(Text, number_of_pages, "number-of-pages")   \
  X(Any, edition, "edition")                    \
  X(Text, doi, "DOI")                           \
  X(Text, url, "URL")                           \
  X(Text, isbn, "ISBN")                         \
  X(Text, issn, "ISSN")                         \
  X(Text, pmid, "PMID")                         \
  X(Text, pmcid, "PMCID")                       \
  X(Text, abstract, "abstract")                 \
  X(Text, note, "note")                         \
  X(Text, language, "language")                 \
  X(Text, genre, "genre")                       \
  X(Text, number, "number")                     \
  X(Text, citation_key, "citation-key")

namespace field_form {
using Text = std::optional<std::string>;
using Names = std::optional<std::vector<CslName>>;
using Date = std::optional<CslDate>;
using Any = std::optional<velmora::json::Value>;
}  // namespace field_form

struct CslJsonItem {
  std::string id;
#define MIRVEL_CSL_JSON_MEMBER(form, member, key) field_form::form member;
  MIRVEL_CSL_JSON_ITEM_FIELDS(MIRVEL_CSL_JSON_MEMBER)
#undef MIRVEL_CSL_JSON_MEMBER
  // Every other CSL variable of the item ("original-date", "title-short",
  // "container-author", ...), by its name, as written. A value of a form
  // the variable cannot take is left out when the item is converted.
  std::map<std::string, velmora::json::Value> variables;
  bool operator==(const CslJsonItem&) const = default;
};

// Whether a key names a CSL variable that the fields of an item record do
// not hold (and that the processor does not make itself).
bool is_other_variable(std::string_view key);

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
