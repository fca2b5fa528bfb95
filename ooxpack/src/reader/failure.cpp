#include "ooxpack/reader/failure.hpp"

#include <cstdio>
#include <utility>

namespace ooxpack::reader::failure {

using errors::ReaderError;

ReaderFailure::ReaderFailure(ReaderError error)
    : velmora::Failure(errors::debug_text(error)), error_(std::move(error)) {}

namespace {

// The innermost part being read on this thread, if any.
thread_local PartScope* innermost = nullptr;

}  // namespace

PartScope::PartScope(std::string_view part) : part_(part), outer_(innermost) {
  innermost = this;
}

PartScope::~PartScope() {
  innermost = outer_;
}

const std::string* part_being_read() {
  return innermost == nullptr ? nullptr : &innermost->part_;
}

bool first_in_part(std::string what) {
  return innermost == nullptr || innermost->met_.insert(std::move(what)).second;
}

void fail(ReaderError error) {
  if (error.kind == ReaderError::Kind::XMLReadError && error.part.empty() && innermost != nullptr) {
    error.part = innermost->part_;
  }
  throw ReaderFailure(std::move(error));
}

void fail_xml(std::string reason) {
  fail(ReaderError(ReaderError::Kind::XMLReadError, std::move(reason)));
}

void fail_zip(std::string message) {
  fail(ReaderError(ReaderError::Kind::ZipError, std::move(message)));
}

void warn(std::string_view message) {
  std::fprintf(stderr, "Warning: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace ooxpack::reader::failure
