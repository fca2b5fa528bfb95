#pragma once

// BibTeX bibliographies: @string, @comment and @preamble, "#" concatenation,
// braced and quoted values, LaTeX accents and common commands turned into
// Unicode, "von Last, Jr, First" names and "and others"; entry types and
// fields mapped onto bibliography entries.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mirvel/citer/entry.hpp"

namespace mirvel::citer::bibtex {

// One problem of a BibTeX text, with the line it was found on.
struct BibError {
  std::size_t line = 0;
  std::string message;
  bool operator==(const BibError&) const = default;
};

// The entries of the text in order, or every error found.
std::variant<std::vector<entry::Entry>, std::vector<BibError>> parse_bibtex(std::string_view text);

// The debug form of a list of errors: [line 3: message, line 9: message].
std::string describe(const std::vector<BibError>& errors);

// LaTeX markup of a field value as Unicode text: accents (\"o, \'{e},
// \c{c}), special letters (\ss, \o, \ae), dashes, ties, escaped characters,
// and braces removed.
std::string latex_to_unicode(std::string_view text);

// The persons of a name list: "First von Last", "von Last, First" or
// "von Last, Jr, First", joined by "and"; "and others" is dropped (the
// processor adds "et al." by its own rules).
std::vector<entry::Person> parse_names(std::string_view text);

}  // namespace mirvel::citer::bibtex
