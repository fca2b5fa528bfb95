#pragma once

// The TeX writer: expressions as compact one-line LaTeX math with amsmath
// commands and environments. Pieces are joined by single blanks, arguments
// are braced, environments have no line breaks. It never fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/mather/ast.hpp"

namespace mirvel::mather::writers::tex {

// The expressions of a formula, trailing spaces dropped, joined by one blank.
std::string format(const ast::Exps& exps);
std::string format_exp(const ast::Exp& exp);
// format_exp enclosed in one brace pair (unless it already is).
std::string format_exp_group(const ast::Exp& exp);
// The script of a limit: a one-column matrix becomes "\substack".
std::string format_substack(const ast::Exp& exp);
std::string format_styled(ast::MathFont font, const ast::Exps& exps);
// An environment; `codes` gives the column alignments ("{lcr}") when set.
std::string format_array(std::string_view name, const std::vector<std::uint8_t>* codes,
                         const std::vector<std::vector<ast::Exps>>& rows);
std::string format_delimited(std::string_view open, std::string_view close,
                             const std::vector<ast::Either>& items);

// The character level.

// The text unchanged when one brace pair already encloses all of it,
// otherwise the text in braces.
std::string ensure_braces(std::string text);
// The TeX of the text of a symbol: identifier, operator, accent, bracket,
// function name or delimiter.
std::string format_symbol(std::string_view text);
// The TeX of an operator's text: its symbol, an opening bracket or bar
// written so that the TeX reader keeps it a plain character.
std::string format_operator(std::string_view text);
std::string format_symbol_char(char32_t c);
// A character made safe in text ("\text{...}") and for characters the symbol
// table does not spell.
std::string escape_character(char32_t c);
// The command that puts the one character of `text` over (under) its
// argument; none for any other text.
std::optional<std::string> get_symbol_over_command(std::string_view text);
std::optional<std::string> get_symbol_under_command(std::string_view text);
// The math alphabet command of a font ("\mathbf" for Bold).
std::string_view font_command(ast::MathFont font);

}  // namespace mirvel::mather::writers::tex
