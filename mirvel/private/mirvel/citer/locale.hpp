#pragma once

// The locales of a style: terms, date formats and options, looked up in the
// style's own locale elements, then the locale file of its language, then
// "en-US".

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/citer/processor.hpp"
#include "mirvel/citer/style.hpp"

namespace mirvel::citer::processor {

using style::Node;

struct Term {
  std::string single;
  std::string multiple;
  std::string match;   // for ordinals: last-digit, last-two-digits, whole-number
  std::string gender;  // of a noun term: masculine or feminine
};

struct Locale {
  std::string language;
  std::map<std::string, Term> terms;  // name \x1f form \x1f gender-form
  std::map<std::string, Node> dates;  // by form
  std::optional<bool> punctuation_in_quote;
  std::optional<bool> limit_day_ordinals;
};

// The locales of a style in the order they are consulted.
class Locales {
 public:
  Locales(const style::Style& style, const LocaleSource& source, std::string_view language);
  const Term* term(std::string_view name, std::string_view form = "long",
                   std::string_view gender = "") const;

  const Term* term_in_form(std::string_view name, std::string_view form) const;

  const Term* ordinal_term(std::string_view name, std::string_view gender) const;

  std::string term_text(std::string_view name, std::string_view form = "long",
                        bool plural = false) const;

  const Node* date_format(std::string_view form) const;

  bool punctuation_in_quote() const;

  bool limit_day_ordinals() const;

  // The language of the terms: the style's default locale.
  const std::string& language() const { return language_; }

 private:
  std::vector<Locale> chain_;
  std::string language_;
};

}  // namespace mirvel::citer::processor
