#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ooxpack::reader::errors {

// Why a text is not an integer.
enum class IntErrorKind : std::uint8_t { Empty, InvalidDigit, PosOverflow, NegOverflow, Zero };

// Why a text is not a decimal number.
enum class FloatErrorKind : std::uint8_t { Empty, Invalid };

// The failure of a package read: its kind, where it arose and its detail.
// The part is empty until the package read names it, and only an
// XMLReadError is given one; the line and column are where the XML parser
// stopped (0 when the failure is not the parser's, such as a missing
// attribute). The detail is the carried failure's own text for the four
// kinds that carry one (the ZIP reader's words, the integer or decimal
// parse failure, the conversion failure) and the reason of an XMLReadError.
struct ReaderError {
  // Named as the text form names them.
  enum class Kind : std::uint8_t {
    ZipError,
    NumError,
    NumFloatError,
    TypeError,
    XMLReadError,
    DocumentNotFoundError,
    DocumentRelsNotFoundError,
    DocumentStylesNotFoundError,
    DocumentNumberingsNotFoundError,
    Unknown,
  };

  explicit ReaderError(Kind kind, std::string detail = {})
      : kind(kind), detail(std::move(detail)) {}

  Kind kind;
  std::string part;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string detail;

  friend bool operator==(const ReaderError&, const ReaderError&) = default;
};

// A NumError, its detail the integer parse failure ("ParseIntError { kind:
// InvalidDigit }").
ReaderError num_error(IntErrorKind kind);
// A NumFloatError, its detail the decimal parse failure ("ParseFloatError {
// kind: Invalid }").
ReaderError num_float_error(FloatErrorKind kind);

// The text form: the kind's name, followed by the carried failure in
// parentheses, e.g. "NumError(ParseIntError { kind: InvalidDigit })", or by
// what is known of the place and the reason, e.g. "XMLReadError
// (word/document.xml, line 3, column 5: mismatched tag)".
std::string debug_text(const ReaderError& error);

}  // namespace ooxpack::reader::errors
