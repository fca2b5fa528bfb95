#include "ooxpack/reader/failure.hpp"

#include <cstdio>
#include <utility>

namespace ooxpack::reader::failure {

using errors::ReaderError;

ReaderFailure::ReaderFailure(ReaderError error)
    : velmora::Failure(errors::debug_text(error)), error_(std::move(error)) {}

void fail(ReaderError error) {
  throw ReaderFailure(std::move(error));
}

void fail_xml(std::string reason) {
  fail(ReaderError(ReaderError::Kind::XMLReadError, std::move(reason)));
}

void fail_zip(std::string message) {
  fail(ReaderError(ReaderError::Kind::ZipError, std::move(message)));
}

void rethrow_in_part(const ReaderFailure& failure, std::string_view part) {
  const ReaderError& error = failure.error();
  if (error.kind != ReaderError::Kind::XMLReadError || !error.part.empty()) throw;
  ReaderError named = error;
  named.part = part;
  fail(std::move(named));
}

void warn(std::string_view message) {
  std::fprintf(stderr, "Warning: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace ooxpack::reader::failure
