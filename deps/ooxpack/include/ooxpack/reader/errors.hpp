#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "velmora/error.hpp"

namespace ooxpack::reader::errors {

// Why a text is not an integer.
enum class IntErrorKind : std::uint8_t { Empty, InvalidDigit, PosOverflow, NegOverflow, Zero };
struct ParseIntError {
  IntErrorKind kind = IntErrorKind::InvalidDigit;
  friend bool operator==(const ParseIntError&, const ParseIntError&) = default;
};

// Why a text is not a decimal number.
enum class FloatErrorKind : std::uint8_t { Empty, Invalid };
struct ParseFloatError {
  FloatErrorKind kind = FloatErrorKind::Invalid;
  friend bool operator==(const ParseFloatError&, const ParseFloatError&) = default;
};

// The ZIP reader's failure, in its own words.
struct ZipFailure {
  std::string message;
  friend bool operator==(const ZipFailure&, const ZipFailure&) = default;
};

// A text that names no value of the type it was read for.
struct ConversionFailure {
  std::string message;
  friend bool operator==(const ConversionFailure&, const ConversionFailure&) = default;
};

struct ZipError {
  ZipFailure error;
  friend bool operator==(const ZipError&, const ZipError&) = default;
};
struct NumError {
  ParseIntError error;
  friend bool operator==(const NumError&, const NumError&) = default;
};
struct NumFloatError {
  ParseFloatError error;
  friend bool operator==(const NumFloatError&, const NumFloatError&) = default;
};
struct TypeError {
  ConversionFailure error;
  friend bool operator==(const TypeError&, const TypeError&) = default;
};
// Where a part's XML fails and why: the part (empty until the package read
// names it), the line and column the XML parser stopped at (0 when the
// failure is not the parser's, such as a missing attribute) and the reason.
struct XMLReadError {
  std::string part;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string reason;
  friend bool operator==(const XMLReadError&, const XMLReadError&) = default;
};
struct DocumentNotFoundError {
  friend bool operator==(const DocumentNotFoundError&, const DocumentNotFoundError&) = default;
};
struct DocumentRelsNotFoundError {
  friend bool operator==(const DocumentRelsNotFoundError&,
                         const DocumentRelsNotFoundError&) = default;
};
struct DocumentStylesNotFoundError {
  friend bool operator==(const DocumentStylesNotFoundError&,
                         const DocumentStylesNotFoundError&) = default;
};
struct DocumentNumberingsNotFoundError {
  friend bool operator==(const DocumentNumberingsNotFoundError&,
                         const DocumentNumberingsNotFoundError&) = default;
};
struct Unknown {
  friend bool operator==(const Unknown&, const Unknown&) = default;
};

// The failure of a package read.
using ReaderError =
    std::variant<ZipError, NumError, NumFloatError, TypeError, XMLReadError, DocumentNotFoundError,
                 DocumentRelsNotFoundError, DocumentStylesNotFoundError,
                 DocumentNumberingsNotFoundError, Unknown>;

// The text form: the member's name, followed by the carried failure in
// parentheses, e.g. "NumError(ParseIntError { kind: InvalidDigit })".
std::string debug_text(const ReaderError& error);

// Carries a ReaderError from the element reader that met it up to the package
// read, which returns it. Its message is the error's text form.
class ReaderFailure : public velmora::Failure {
 public:
  explicit ReaderFailure(ReaderError error);
  const ReaderError& error() const { return error_; }

 private:
  ReaderError error_;
};

[[noreturn]] void fail(ReaderError error);
[[noreturn]] void fail_xml(std::string reason);
// Runs the read of one part: an XMLReadError met in it that names no part yet
// is given this one's name.
template <typename Read>
decltype(auto) in_part(std::string_view part, Read&& read);
[[noreturn]] void fail_zip(std::string message);

// Reports a detail of the package that the read passes over (a missing part)
// on standard error, as a line beginning "Warning: ".
void warn(std::string_view message);

[[noreturn]] void rethrow_in_part(const ReaderFailure& failure, std::string_view part);

template <typename Read>
decltype(auto) in_part(std::string_view part, Read&& read) {
  try {
    return read();
  } catch (const ReaderFailure& failure) {
    rethrow_in_part(failure, part);
  }
}

}  // namespace ooxpack::reader::errors
