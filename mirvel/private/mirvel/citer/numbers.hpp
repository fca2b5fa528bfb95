#pragma once

// Numbers in field values: the numeric test, number tokens, plurals, roman
// numerals.

#include <string>
#include <string_view>
#include <vector>

namespace mirvel::citer::processor {

bool is_digits(std::string_view s);

// The numeric test of CSL: numbers, optionally with letter affixes, joined
// by "-", "&", "," or "and".
bool is_numeric(std::string_view text);

long leading_number(std::string_view text);

std::string roman(long n);

// A number-like value cut into runs of letters and digits and the text
// between them; a run with a digit ("12", "S213") or of roman numerals
// counts as a number.
struct NumberToken {
  std::string text;
  bool word = false;
  bool numeric = false;
};

std::vector<NumberToken> number_tokens(std::string_view value);

std::string trimmed(std::string_view text);

bool is_range_separator(const std::string& separator);

// Between two numbers: a range or list separator ("-", ",", "&") or a
// connecting word ("and", "et"); an escaped hyphen "\-" joins one number.
bool is_plural_value(const std::string& value);

}  // namespace mirvel::citer::processor
