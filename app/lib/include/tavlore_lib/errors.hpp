#pragma once

// How failures reach the page. Every step of the application that can fail gives an Expected<T>:
// its value, or the MirvelError that stopped it, the one form of the application's failures. A
// conversion-library call that fails by unwinding runs under catch_mirvel_panic, which turns the
// failure into a MirvelError whose text for the user is the support hint; a failure the
// application words itself, or a failure of the library that the user is to see (a package the
// reader refuses, a file that cannot be read or written), is MirvelError::user_error. The
// category is the library failure's own (mirvel::Failure); a text worded here has none of its own
// (unknown); only a failure raised outside the library is classified, by the library's
// mirvel::category_of.

#include <cstdio>
#include <exception>
#include <optional>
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
using mirvel::FORCED_FAILURE;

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

  // The page's form: {"category":…,"message":…} with the text for the page, members sorted by
  // name.
  std::string to_json() const;
};

// The outcome of a step: its value, or the failure that stopped it.
template <typename T>
class [[nodiscard]] Expected {
 public:
  template <typename U = T>
  requires(std::is_constructible_v<T, U&&> &&
           !std::is_same_v<std::remove_cvref_t<U>, MirvelError> &&
           !std::is_same_v<std::remove_cvref_t<U>, Expected>) Expected(U&& value)
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  Expected(MirvelError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const MirvelError& error() const& { return std::get<1>(state_); }
  MirvelError&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, MirvelError> state_;
};

// A step that gives nothing but may fail.
template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(MirvelError error) : error_(std::move(error)) {}

  bool has_value() const { return !error_; }
  explicit operator bool() const { return has_value(); }

  const MirvelError& error() const& { return *error_; }
  MirvelError&& error() && { return std::move(*error_); }

 private:
  std::optional<MirvelError> error_;
};

// What a guarded call makes of the failures it catches.
struct Guard {
  // A package the reader refuses ("Failed to parse DOCX: " and the reader's error) is the user's
  // error, shown as it is, rather than a failure caught inside the library.
  bool shows_refused_package = false;
  // TAVLORE_FORCE_ERROR forces its failure on the call.
  bool forcible = true;
};

// The error of a failure a guarded call caught.
MirvelError caught_failure(const std::exception& failure, const Guard& guard);

// Runs the operation, turning any failure it raises (and the forced failure of
// TAVLORE_FORCE_ERROR, checked first on every forcible call) into a MirvelError. Never throws.
template <typename Operation>
auto catch_mirvel_panic(Operation&& operation, const Guard& guard = {})
    -> Expected<std::invoke_result_t<Operation>> {
  try {
    if (guard.forcible && mirvel::forced_failure_requested()) {
      return MirvelError::caught(std::string(FORCED_FAILURE), mirvel::classifier::UNKNOWN);
    }
    if constexpr (std::is_void_v<std::invoke_result_t<Operation>>) {
      std::forward<Operation>(operation)();
      return {};
    } else {
      return std::forward<Operation>(operation)();
    }
  } catch (const std::exception& failure) {
    return caught_failure(failure, guard);
  } catch (...) {
    return MirvelError::caught("Unknown panic", mirvel::classifier::UNKNOWN);
  }
}

}  // namespace tavlore_lib
