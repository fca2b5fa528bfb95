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

// The entries of a text and the warnings of reading it. An entry that
// cannot be read (an unclosed brace, an undefined @string, a stray `}`) is
// skipped with a warning; the others are kept. Links (crossref, xdata)
// that are undefined or lead in a circle are warned of and not followed.
struct Parsed {
  std::vector<entry::Entry> entries;
  std::vector<BibError> errors;
};

// Reads every entry: fields inherited through crossref (a parent's title
// becoming its child's booktitle or maintitle) and xdata, subtitles joined
// to their titles with ": " and title addons after them, a multi-volume
// work's title (maintitle) as the container and then the book title as the
// volume title, an eprint as its address, LaTeX formatting as field markup,
// and English titles in sentence case with braced words kept.
Parsed parse_bibtex(std::string_view text);

// A field value with its LaTeX formatting commands (\emph, \textbf,
// \mkbibquote, ...) as field markup (<i>, <b>, quotation marks) and
// protecting braces as spans that text-case leaves alone; in sentence case
// when asked (Title Case words lose their capital outside braces).
std::string latex_to_markup(std::string_view text, bool to_sentence_case);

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
