#include "mirvel/failure.hpp"

#include <cerrno>

#include "mirvel/classifier.hpp"

namespace mirvel {
namespace {

// The category of an I/O failure of that kind: the kinds of a missing file
// and of refused access have their own. A folder where a file is expected,
// or a file where a folder is, leaves the file or folder not found.
std::string_view category_of_kind(std::string_view kind) {
  if (kind == "NotFound" || kind == "IsADirectory" || kind == "NotADirectory") {
    return classifier::FILE_NOT_FOUND;
  }
  if (kind == "PermissionDenied") return classifier::PERMISSION_DENIED;
  return classifier::UNKNOWN;
}

// The category of an error shown without its kind: the one its system
// message names.
std::string_view category_of_error(int code) {
  if (code == ENOENT || code == EISDIR || code == ENOTDIR) return classifier::FILE_NOT_FOUND;
  if (code == EPERM) return classifier::PERMISSION_DENIED;
  return classifier::UNKNOWN;
}

}  // namespace

Failure::Failure(std::string_view category, const std::string& message)
    : velmora::Failure(message), category_(category) {}

Failure Failure::naming(const std::string& path) const {
  return Failure(category_, std::string(what()) + " (path: " + path + ")");
}

Failure io_failure(std::string_view action, const io::IoError& error) {
  return Failure(category_of_kind(error.kind), "Failed to " + std::string(action) + ": " +
                                                   error.display() +
                                                   " (kind: " + std::string(error.kind) + ")");
}

Failure displayed_io_failure(std::string_view lead, const io::IoError& error) {
  return Failure(category_of_error(error.code), std::string(lead) + error.display());
}

Failure zip_failure(std::string_view lead, std::string_view description, int code) {
  return Failure(category_of_error(code), std::string(lead) + std::string(description));
}

Failure unchecked_io_failure(const io::IoError& error) {
  return Failure(category_of_kind(error.kind),
                 std::string(velmora::UNCHECKED_FAILURE_PREFIX) + error.debug());
}

Failure package_failure(std::string_view reader_text) {
  return Failure(classifier::INVALID_DOCX_FORMAT,
                 "Failed to parse DOCX: " + std::string(reader_text));
}

Failure loading_failure(std::string_view lead, std::string_view reason) {
  return Failure(classifier::classify(reason), std::string(lead) + std::string(reason));
}

std::string_view category_of(const std::exception& failure) {
  if (const auto* own = dynamic_cast<const Failure*>(&failure)) return own->category();
  return classifier::classify(failure.what());
}

}  // namespace mirvel
