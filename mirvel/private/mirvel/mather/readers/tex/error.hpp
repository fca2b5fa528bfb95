#pragma once

// The failure of parsing TeX math: what went wrong, with the fixed English
// message the converter reports.

#include <string>
#include <variant>

#include "mirvel/mather/readers/tex/token.hpp"

namespace mirvel::mather::readers::tex::error {

namespace latex_error {

// A group reached the end of the formula before its closing token, or a
// token after \middle or a size command is not the one required.
struct UnexpectedToken {
  token::Token expected;
  token::Token found;
  bool operator==(const UnexpectedToken&) const = default;
};
// The token after \left or \right is not a delimiter.
struct MissingParenthesis {
  token::Token command;
  token::Token found;
  bool operator==(const MissingParenthesis&) const = default;
};
struct UnknownEnvironment {
  std::string name;
  bool operator==(const UnknownEnvironment&) const = default;
};
// A node begins with a token that cannot begin one.
struct UnsupportedToken {
  token::Token token;
  bool operator==(const UnsupportedToken&) const = default;
};
// Groups, scripts, fractions or environments nested deeper than the parser
// follows (MAX_DEPTH levels): the formula is refused instead of exhausting
// the stack.
struct TooDeep {
  bool operator==(const TooDeep&) const = default;
};

}  // namespace latex_error

using LatexErrorVariant =
    std::variant<latex_error::UnexpectedToken, latex_error::MissingParenthesis,
                 latex_error::UnknownEnvironment, latex_error::UnsupportedToken,
                 latex_error::TooDeep>;

struct LatexError : LatexErrorVariant {
  using LatexErrorVariant::LatexErrorVariant;

  using UnexpectedToken = latex_error::UnexpectedToken;
  using MissingParenthesis = latex_error::MissingParenthesis;
  using UnknownEnvironment = latex_error::UnknownEnvironment;
  using UnsupportedToken = latex_error::UnsupportedToken;
  using TooDeep = latex_error::TooDeep;

  bool operator==(const LatexError& other) const {
    return static_cast<const LatexErrorVariant&>(*this) ==
           static_cast<const LatexErrorVariant&>(other);
  }

  // The message text shown to the user.
  std::string message() const;
};

// How deep the TeX parser, the big-operator pass and the Office Math writer
// follow nested structures.
inline constexpr int MAX_DEPTH = 500;

}  // namespace mirvel::mather::readers::tex::error
