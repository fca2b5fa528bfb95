#pragma once

// The one form of the library's failures: a message and its category, made
// where the failure happens, so that the category is known rather than read
// back out of the message. The boundaries (the C interface, the
// application) report it as it is; only a failure raised outside the
// library is classified by its text.

#include <string>
#include <string_view>

#include "mirvel/classifier.hpp"
#include "mirvel/io.hpp"
#include "velmora/error.hpp"

namespace mirvel {

class Failure : public velmora::Failure {
 public:
  Failure(classifier::Category category, const std::string& message);
  classifier::Category category() const { return category_; }
  // The same failure with the file it concerns after the message, so that
  // the user knows which one to look at.
  Failure naming(const std::string& path) const;

 private:
  classifier::Category category_;
};

// "Failed to " + action + ": " + the error's display text + " (kind: " +
// its kind + ")", e.g. "Failed to read file: No such file or directory
// (os error 2) (kind: NotFound)"; categorised by the kind (the system's
// errors of kind NotFound and PermissionDenied).
Failure io_failure(std::string_view action, const io::IoError& error);

// `lead` + the error's display text, without its kind; categorised by the
// system's error.
Failure displayed_io_failure(std::string_view lead, const io::IoError& error);

// `lead` + the ZIP writer's description of why a package could not be
// stored; categorised by the system's error `code`, when it is one (not 0).
Failure zip_failure(std::string_view lead, std::string_view description, int code);

// The failure of a step that has no message of its own:
// velmora::UNCHECKED_FAILURE_PREFIX + the error's debug form, which names its
// kind; categorised by the kind.
Failure unchecked_io_failure(const io::IoError& error);

// "Failed to parse DOCX: " + the reader's text: a package the reader refuses.
Failure package_failure(std::string_view reader_text);

// `lead` + the loader's reason why a shared library the library loads on
// first use could not be loaded. The reason is the system's text, raised
// outside the library: it is categorised as the classifier reads it (a
// library file that is missing reads as a file not found).
Failure loading_failure(std::string_view lead, std::string_view reason);

// The category of any failure: its own for a Failure, the classifier's
// reading of its text for an exception raised outside the library.
classifier::Category category_of(const std::exception& failure);

// The text of the failure that TAVLORE_FORCE_ERROR forces, so that hosts can
// test their error handling: every run fails with it, and so does every
// guarded call of the application.
inline constexpr std::string_view FORCED_FAILURE =
    "Simulated conversion failure for diagnostics testing";

// Whether TAVLORE_FORCE_ERROR is set to a value that is valid UTF-8 (the
// empty value included), read afresh on every call.
bool forced_failure_requested();

}  // namespace mirvel
