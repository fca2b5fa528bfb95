#pragma once

// What the readers of a package report: a failure, carried by an exception
// that holds the ReaderError from the element reader that met it up to
// PackageReader, which returns it through `caught` (no caller of the package
// read sees the exception), and a detail the read passes over, as a warning.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ooxpack/reader/errors.hpp"
#include "velmora/error.hpp"

namespace ooxpack::reader::failure {

// Its message is the error's text form, for a reader run on its own (the
// reference parts built into the library) rather than through the package
// read.
class ReaderFailure : public velmora::Failure {
 public:
  explicit ReaderFailure(errors::ReaderError error);
  const errors::ReaderError& error() const { return error_; }

 private:
  errors::ReaderError error_;
};

[[noreturn]] void fail(errors::ReaderError error);
// An XMLReadError of a reader's own, not the parser's: no line or column.
[[noreturn]] void fail_xml(std::string reason);
[[noreturn]] void fail_zip(std::string message);

// Names the part being read while it lives: an XMLReadError made meanwhile
// that names no part yet is given this one's name as it is made, and the
// warnings about the part's values name it. Scopes nest; the innermost names
// the failure.
class PartScope {
 public:
  explicit PartScope(std::string_view part);
  ~PartScope();
  PartScope(const PartScope&) = delete;
  PartScope& operator=(const PartScope&) = delete;

 private:
  std::string part_;
  std::set<std::string> met_;
  PartScope* outer_;
  friend void fail(errors::ReaderError error);
  friend const std::string* part_being_read();
  friend bool first_in_part(std::string what);
};

// The part being read on this thread; none outside every PartScope.
const std::string* part_being_read();

// Whether `what` is met for the first time in the part being read; always
// true outside every PartScope.
bool first_in_part(std::string what);

// Runs the read; the ReaderError of a reader's failure met in it, which
// stops there. The one place a reader's failure becomes a value: every other
// failure goes through.
template <typename Read>
std::optional<errors::ReaderError> caught(Read&& read);

// Reports a detail of the package that the read passes over (a missing part)
// on standard error, as a line beginning "Warning: ".
void warn(std::string_view message);

template <typename Read>
std::optional<errors::ReaderError> caught(Read&& read) {
  try {
    std::forward<Read>(read)();
    return std::nullopt;
  } catch (const ReaderFailure& failure) {
    return failure.error();
  }
}

}  // namespace ooxpack::reader::failure
