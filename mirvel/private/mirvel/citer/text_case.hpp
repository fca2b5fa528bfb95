#pragma once

// Text case of rendered citation text (lowercase, uppercase,
// capitalize-first, capitalize-all, sentence and title case) and the
// collation of sort keys.

#include <string>
#include <string_view>
#include <vector>

namespace mirvel::citer::text_case {

// One piece of a text whose case changes; a frozen piece keeps its case
// but still counts for the first and last words.
struct CasePiece {
  std::string* text;
  bool frozen = false;
};

// Changes the case of consecutive pieces of one text in place, as if they
// were one text: words run across pieces, and only the first word of the
// first piece counts as the text's first word. Title and sentence case apply
// only to English (an empty language or one beginning with "en"); upper and
// lower case follow the language's rules.
void apply(const std::vector<CasePiece>& pieces, std::string_view text_case,
           std::string_view language);

// Compares two sort keys in the root collation order (case and accents
// matter only when all else is equal); negative, zero or positive.
int collate(std::string_view a, std::string_view b);

// The number of code points of a UTF-8 text, and its first code point.
std::size_t code_point_count(std::string_view text);
std::string first_code_point(std::string_view text);

// The initial of a given name: its first letter, or its first two when a
// capital pair opens a word in lower case ("TSerendorjiin" gives "Ts": the
// pair is one letter of the name's alphabet).
std::string initial_of(std::string_view word);

// Whether a word begins with a lower-case letter (a particle such as "de").
bool starts_lower(std::string_view word);

}  // namespace mirvel::citer::text_case
