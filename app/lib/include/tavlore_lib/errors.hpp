#pragma once

// How failures reach the page. A conversion-library call that fails by unwinding runs under
// catch_mirvel_panic, which turns the failure into a MirvelError whose text for the user is the
// support hint; a failure the application words itself, or a failure of the library that the
// user is to see (a package the reader refuses, a file that cannot be read or written), is
// MirvelError::user_error. The category is the library failure's own (mirvel::Failure); a text
// worded here has none of its own (unknown); only a failure raised outside the library is
// classified, by the library's mirvel::category_of.
// The page receives a UserError: the text to show and the error category.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"

namespace tavlore_lib {

// The text the page shows for every failure caught inside the library.
std::string support_hint();

// The message of the failure that TAVLORE_FORCE_ERROR forces on every guarded call.
inline constexpr std::string_view FORCED_FAILURE =
    "Simulated conversion failure for diagnostics testing";

struct MirvelError {
  std::string message;       // the full failure text (standard error, usage events)
  std::string user_message;  // the text for the page
  mirvel::classifier::Category category;

  // A failure the application detects itself: the page sees the text itself, of no category.
  static MirvelError user_error(std::string message);
  // A failure of the library shown as it is, with its category.
  static MirvelError user_error(const mirvel::Failure& failure);
  // A failure caught inside a guarded call: writes "Mirvel panic: " + text to standard error; the
  // page sees the support hint.
  static MirvelError caught(std::string message, mirvel::classifier::Category category);
};

struct UserError {
  std::string message;
  mirvel::classifier::Category category;

  explicit UserError(const MirvelError& error)
      : message(error.user_message), category(error.category) {}
  UserError(std::string message, mirvel::classifier::Category category)
      : message(std::move(message)), category(category) {}
  bool operator==(const UserError&) const = default;

  // The page's form: {"category":…,"message":…}, members sorted by name.
  std::string to_json() const;
};

// A command's outcome: its value or the error for the page.
template <typename T>
using Outcome = std::variant<T, UserError>;

// True when TAVLORE_FORCE_ERROR is set to a value that is valid UTF-8 (the empty value included).
bool forced_failure_requested();

// Runs the operation, turning any failure it raises (and the forced failure of
// TAVLORE_FORCE_ERROR, checked first on every call) into a MirvelError. Never throws.
template <typename Operation>
auto catch_mirvel_panic(Operation&& operation)
    -> std::variant<std::invoke_result_t<Operation>, MirvelError> {
  try {
    if (forced_failure_requested()) {
      return MirvelError::caught(std::string(FORCED_FAILURE), mirvel::classifier::UNKNOWN);
    }
    return std::forward<Operation>(operation)();
  } catch (const std::exception& failure) {
    return MirvelError::caught(failure.what(), mirvel::category_of(failure));
  } catch (...) {
    return MirvelError::caught("Unknown panic", mirvel::classifier::UNKNOWN);
  }
}

}  // namespace tavlore_lib
