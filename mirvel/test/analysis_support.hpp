#pragma once

// Reading the calling thread's analysis properties in tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "mirvel/telemetry.hpp"

namespace mirvel::test {

// The number stored under the key, 0 when there is none.
inline std::uint64_t count_of(std::string_view key) {
  const telemetry::json::Value* found = telemetry::analysis().find(key);
  if (found == nullptr) return 0;
  const auto* number = found->get_if<std::uint64_t>();
  EXPECT_NE(number, nullptr) << key;
  return number != nullptr ? *number : 0;
}

}  // namespace mirvel::test
