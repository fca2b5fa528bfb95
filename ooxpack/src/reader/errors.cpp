#include "ooxpack/reader/errors.hpp"

#include <array>
#include <string_view>

namespace ooxpack::reader::errors {

namespace {

using Kind = ReaderError::Kind;

constexpr std::array<std::string_view, 10> KIND_NAMES = {"ZipError",
                                                         "NumError",
                                                         "NumFloatError",
                                                         "TypeError",
                                                         "XMLReadError",
                                                         "DocumentNotFoundError",
                                                         "DocumentRelsNotFoundError",
                                                         "DocumentStylesNotFoundError",
                                                         "DocumentNumberingsNotFoundError",
                                                         "Unknown"};

constexpr std::array<std::string_view, 5> INT_KIND_NAMES = {"Empty", "InvalidDigit", "PosOverflow",
                                                            "NegOverflow", "Zero"};
constexpr std::array<std::string_view, 2> FLOAT_KIND_NAMES = {"Empty", "Invalid"};

bool carries_failure(Kind kind) {
  return kind == Kind::ZipError || kind == Kind::NumError || kind == Kind::NumFloatError ||
         kind == Kind::TypeError;
}

// " (PART, line L, column C: DETAIL)", each piece only when known.
std::string place_and_detail(const ReaderError& error) {
  std::string where = error.part;
  if (error.line != 0) {
    if (!where.empty()) where += ", ";
    where += "line " + std::to_string(error.line) + ", column " + std::to_string(error.column);
  }
  std::string text = where;
  if (!error.detail.empty()) text += (where.empty() ? "" : ": ") + error.detail;
  return text.empty() ? text : " (" + text + ")";
}

}  // namespace

ReaderError num_error(IntErrorKind kind) {
  return ReaderError(Kind::NumError,
                     "ParseIntError { kind: " +
                         std::string(INT_KIND_NAMES[static_cast<std::size_t>(kind)]) + " }");
}

ReaderError num_float_error(FloatErrorKind kind) {
  return ReaderError(Kind::NumFloatError,
                     "ParseFloatError { kind: " +
                         std::string(FLOAT_KIND_NAMES[static_cast<std::size_t>(kind)]) + " }");
}

std::string debug_text(const ReaderError& error) {
  const std::string name(KIND_NAMES[static_cast<std::size_t>(error.kind)]);
  if (carries_failure(error.kind)) return name + "(" + error.detail + ")";
  return name + place_and_detail(error);
}

}  // namespace ooxpack::reader::errors
