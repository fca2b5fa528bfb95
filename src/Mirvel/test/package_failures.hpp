#pragma once

// The failures the library itself gives a package it cannot read, so that a
// test tells them from an exception of the standard library or of a library
// below that escaped, whose text would reach the user as it stands.

#include <array>
#include <string_view>

namespace mirvel::test {

// Whether `message` is "Failed to parse DOCX: " followed by the text form of
// a reader error, which begins with the error's name.
inline bool is_package_failure(std::string_view message) {
  constexpr std::string_view PREFIX = "Failed to parse DOCX: ";
  constexpr std::array<std::string_view, 9> FORMS = {
      "ZipError(",
      "NumError(ParseIntError { kind: ",
      "NumFloatError(ParseFloatError { kind: ",
      "TypeError(",
      "XMLReadError",
      "DocumentNotFoundError",
      "DocumentRelsNotFoundError",
      "DocumentStylesNotFoundError",
      "DocumentNumberingsNotFoundError",
  };
  if (!message.starts_with(PREFIX)) return false;
  message.remove_prefix(PREFIX.size());
  for (const std::string_view form : FORMS) {
    if (message.starts_with(form)) return true;
  }
  return false;
}

}  // namespace mirvel::test
