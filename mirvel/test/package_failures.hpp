#pragma once

// The failures the library itself gives a package it cannot read, so that a
// test tells them from an exception of the standard library or of a library
// below that escaped, whose text would reach the user as it stands.

#include <array>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "mirvel/c_interface.h"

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

// "read-format" of the package file `input` into `out`, through the C
// interface as a host runs it: "ok", or the stored message and, in brackets,
// its category.
inline std::string hosted_read_format(const std::filesystem::path& input,
                                      const std::filesystem::path& out) {
  const std::string markdown = (out / "out.md").string();
  const std::string base = out.string();
  const char* argv[] = {"mirvel",     "read-format", input.c_str(), markdown.c_str(),
                        base.c_str(), "--media",     "media"};
  if (mirvel_run(argv, std::size(argv)) == 0) return "ok";
  std::string message(1 << 16, '\0');
  message.resize(mirvel_last_error(message.data(), message.size()));
  std::string category(64, '\0');
  category.resize(mirvel_last_error_category(category.data(), category.size()));
  return message + " [" + category + "]";
}

}  // namespace mirvel::test
