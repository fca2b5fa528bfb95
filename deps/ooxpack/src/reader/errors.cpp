/*
 * Turns the reader's failures into exceptions with a readable text. The fail functions build a
 * ReaderError and throw it in a ReaderFailure, whose message comes from debug_text. XML failures
 * start without a part name; rethrow_in_part adds it further up, where the part is known.
 */
#include "ooxpack/reader/errors.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace ooxpack::reader::errors {

namespace {

// Indexed by the variant's index, so the names must follow the order of ReaderError's
// alternatives.
constexpr std::array<std::string_view, 10> MEMBER_NAMES = {"ZipError",
                                                           "NumError",
                                                           "NumFloatError",
                                                           "TypeError",
                                                           "XMLReadError",
                                                           "DocumentNotFoundError",
                                                           "DocumentRelsNotFoundError",
                                                           "DocumentStylesNotFoundError",
                                                           "DocumentNumberingsNotFoundError",
                                                           "Unknown"};

// Indexed by the number of the error's kind, as is the list below; both must keep their enum's
// order.
constexpr std::array<std::string_view, 5> INT_KIND_NAMES = {"Empty", "InvalidDigit", "PosOverflow",
                                                            "NegOverflow", "Zero"};
constexpr std::array<std::string_view, 2> FLOAT_KIND_NAMES = {"Empty", "Invalid"};

// The carried failure's own text, empty for members that carry nothing.
std::string carried_text(const ReaderError& error) {
  if (const auto* e = std::get_if<ZipError>(&error)) return e->error.message;
  if (const auto* e = std::get_if<NumError>(&error)) {
    // An InvalidDigit kind gives "ParseIntError { kind: InvalidDigit }".
    return "ParseIntError { kind: " +
           std::string(INT_KIND_NAMES[static_cast<std::size_t>(e->error.kind)]) + " }";
  }
  if (const auto* e = std::get_if<NumFloatError>(&error)) {
    return "ParseFloatError { kind: " +
           std::string(FLOAT_KIND_NAMES[static_cast<std::size_t>(e->error.kind)]) + " }";
  }
  if (const auto* e = std::get_if<TypeError>(&error)) return e->error.message;
  return {};
}

// " (PART, line L, column C: REASON)", each piece only when known.
std::string xml_detail(const XMLReadError& error) {
  std::string where = error.part;
  if (error.line != 0) {
    if (!where.empty()) where += ", ";
    where += "line " + std::to_string(error.line) + ", column " + std::to_string(error.column);
  }
  std::string detail = where;
  if (!error.reason.empty()) detail += (where.empty() ? "" : ": ") + error.reason;
  return detail.empty() ? detail : " (" + detail + ")";
}

// XMLReadError is left out because xml_detail brings its own parentheses, and none when nothing is
// known. These four get them even around an empty text.
bool carries_failure(const ReaderError& error) {
  return std::holds_alternative<ZipError>(error) || std::holds_alternative<NumError>(error) ||
         std::holds_alternative<NumFloatError>(error) || std::holds_alternative<TypeError>(error);
}

}  // namespace

std::string debug_text(const ReaderError& error) {
  std::string text(MEMBER_NAMES[error.index()]);
  if (carries_failure(error)) text += "(" + carried_text(error) + ")";
  if (const auto* e = std::get_if<XMLReadError>(&error)) text += xml_detail(*e);
  return text;
}

// The base is initialized before the member, so the message is made while the error is still
// whole; only then is it moved.
ReaderFailure::ReaderFailure(ReaderError error)
    : velmora::Failure(debug_text(error)), error_(std::move(error)) {}

void fail(ReaderError error) {
  throw ReaderFailure(std::move(error));
}

void fail_xml(std::string reason) {
  fail(XMLReadError{{}, 0, 0, std::move(reason)});
}

// Call this only from a catch handler: the bare throw passes on the exception being handled, and
// with none active it ends the program.
void rethrow_in_part(const ReaderFailure& failure, std::string_view part) {
  const auto* xml = std::get_if<XMLReadError>(&failure.error());
  // A part that is already named stays, so the innermost handler decides when calls are nested.
  if (xml == nullptr || !xml->part.empty()) throw;
  XMLReadError named = *xml;
  named.part = part;
  fail(std::move(named));
}

void fail_zip(std::string message) {
  fail(ZipError{ZipFailure{std::move(message)}});
}

void warn(std::string_view message) {
  // The view need not end in a null byte, so its length is passed as the precision.
  std::fprintf(stderr, "Warning: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace ooxpack::reader::errors
