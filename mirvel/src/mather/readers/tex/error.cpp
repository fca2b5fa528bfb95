#include "mirvel/mather/readers/tex/error.hpp"

namespace mirvel::mather::readers::tex::error {

namespace {

struct Message {
  std::string operator()(const latex_error::UnexpectedToken& e) const {
    return "The token \"" + token::debug(e.expected) + "\" is expected, but the token \"" +
           token::debug(e.found) + "\" is found.\"";
  }
  std::string operator()(const latex_error::MissingParenthesis& e) const {
    return "There must be a parenthesis after \"" + token::debug(e.command) +
           "\", but not found. Insted, \"" + token::debug(e.found) + "\" is found.";
  }
  std::string operator()(const latex_error::UnknownEnvironment& e) const {
    return "An unknown environment \"" + e.name + "\" is found";
  }
  std::string operator()(const latex_error::UnsupportedToken& e) const {
    return "The token \"" + token::debug(e.token) + "\" is not supported";
  }
  std::string operator()(const latex_error::TooDeep&) const {
    return "The formula is nested more than " + std::to_string(MAX_DEPTH) + " levels deep";
  }
};

}  // namespace

std::string LatexError::message() const {
  return std::visit(Message{}, static_cast<const LatexErrorVariant&>(*this));
}

}  // namespace mirvel::mather::readers::tex::error
