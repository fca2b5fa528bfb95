#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

// The failure signal of the conversion code: carries the exact user-facing
// message up to the boundary that reports it.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// Prefix of a failure that has no message of its own; followed by the error's
// description. It contains none of the texts the error classifier looks for.
inline constexpr std::string_view UNCHECKED_FAILURE_PREFIX = "Unexpected failure: ";

}  // namespace velmora
