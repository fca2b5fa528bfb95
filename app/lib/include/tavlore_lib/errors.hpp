#pragma once

// How failures reach the page. A conversion-library call that fails by unwinding runs under
// catch_mirvel_panic, which turns the failure into a MirvelError whose text for the user is the
// support hint; a failure the application words itself is MirvelError::user_error of its text.
// The page receives a UserError: the text to show and the error category.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavlore_lib {

// The text the page shows for every failure caught inside the library.
std::string support_hint();

// The message of the failure that TAVLORE_FORCE_ERROR forces on every guarded call.
inline constexpr std::string_view FORCED_FAILURE =
    "Simulated conversion failure for diagnostics testing";

struct MirvelError {
  std::string message;       // the full failure text (standard error, usage events)
  std::string user_message;  // the text for the page
  std::string category;      // as mirvel::classifier::classify gives it

  // A failure the application detects itself: the page sees the text itself.
  static MirvelError user_error(std::string message);
  // A failure caught inside a guarded call: writes "Mirvel panic: " + text to standard error; the
  // page sees the support hint.
  static MirvelError caught(std::string message);
};

struct UserError {
  std::string message;
  std::string category;

  explicit UserError(const MirvelError& error)
      : message(error.user_message), category(error.category) {}
  UserError(std::string message, std::string category)
      : message(std::move(message)), category(std::move(category)) {}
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
  std::string text;
  try {
    if (forced_failure_requested()) return MirvelError::caught(std::string(FORCED_FAILURE));
    return std::forward<Operation>(operation)();
  } catch (const std::exception& failure) {
    text = failure.what();
  } catch (...) {
    text = "Unknown panic";
  }
  return MirvelError::caught(std::move(text));
}

}  // namespace tavlore_lib
