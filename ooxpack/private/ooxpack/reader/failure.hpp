#pragma once

// What the readers of a package report: a failure, carried by an exception
// that holds the ReaderError from the element reader that met it up to
// PackageReader, which returns it (no caller of the package read sees the
// exception), and a detail the read passes over, as a warning.

#include <string>
#include <string_view>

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

// Runs the read of one part: an XMLReadError met in it that names no part yet
// is given this one's name.
template <typename Read>
decltype(auto) in_part(std::string_view part, Read&& read);

[[noreturn]] void rethrow_in_part(const ReaderFailure& failure, std::string_view part);

// Reports a detail of the package that the read passes over (a missing part)
// on standard error, as a line beginning "Warning: ".
void warn(std::string_view message);

template <typename Read>
decltype(auto) in_part(std::string_view part, Read&& read) {
  try {
    return read();
  } catch (const ReaderFailure& failure) {
    rethrow_in_part(failure, part);
  }
}

}  // namespace ooxpack::reader::failure
