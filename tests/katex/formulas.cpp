// Prints, one per line, the TeX that Office Math to TeX writes for every
// construct and for every character of the symbol and font tables in every
// place a character can stand: the input of check.js.

#include <iostream>
#include <string>

#include "mirvel/mather.hpp"
#include "mirvel/mather/symbols.hpp"
#include "mirvel/unicode_text.hpp"
#include "omml_samples.hpp"

namespace {

void print_tex(const std::string& omml) {
  std::cout << mirvel::mather::omml_tex(omml) << '\n';
}

void print_character(char32_t c) {
  std::string text;
  mirvel::unicode_text::append_utf8(text, c);
  for (const std::string& omml : omml_samples::character_places(text)) print_tex(omml);
}

}  // namespace

int main() {
  namespace symbols = mirvel::mather::symbols;
  for (const std::string& omml : omml_samples::constructs()) print_tex(omml);
  for (const symbols::SymbolRow& row : symbols::SYMBOL_TABLE) print_character(row.code_point);
  for (const symbols::FontRow& row : symbols::FONT_TABLE) print_character(row.code_point);
  return 0;
}
