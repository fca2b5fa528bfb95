#pragma once

// Locators written in a citation's suffix ("[@doe99, pp. 33-35]", "@knuth
// [chap. 2]"): the label that names the kind of place, the place itself and
// the text that follows it.

#include <string>
#include <string_view>

namespace mirvel::citer::locator {

struct Locator {
  std::string label;    // the locator term: "page", "chapter", "section", ...
  std::string locator;  // "33-35", "2", "iv"; empty when the suffix has none
  std::string suffix;   // what follows the locator, as written
};

// Reads a locator at the start of a suffix: an optional comma, a label
// spelled as one of the English locale's locator terms (any form, singular
// or plural, such as "p.", "pp.", "chap.", "chapter", "§"), then numbers,
// roman numerals and ranges or lists of them. Without a label a number is a
// page. A suffix without a locator comes back whole in `suffix`.
Locator parse_locator(std::string_view suffix);

}  // namespace mirvel::citer::locator
