#pragma once

// The JSON values that telemetry carries: analysis properties, the properties a host passes as
// JSON text, and the event envelope. A generic value, a strict reader of one JSON text and a
// compact writer.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace mirvel::telemetry::json {

struct Value;
using Array = std::vector<Value>;
// Members sorted by name; a repeated name keeps its last value.
using Object = std::map<std::string, Value>;

// Null, boolean, number (a non-negative integer, a negative integer or any other number), text,
// array, object. The reader stores every non-negative integer that fits as std::uint64_t and only
// negative ones as std::int64_t.
using ValueVariant = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double,
                                  std::string, Array, Object>;

struct Value : ValueVariant {
  using ValueVariant::ValueVariant;
  using ValueVariant::operator=;
  bool operator==(const Value& other) const {
    return static_cast<const ValueVariant&>(*this) == static_cast<const ValueVariant&>(other);
  }
};

// Deepest nesting of arrays and objects the reader accepts.
inline constexpr std::size_t MAX_DEPTH = 127;

// Reads one JSON text (white space around it allowed); nothing when it is not valid JSON or nests
// deeper than MAX_DEPTH.
std::optional<Value> parse(std::string_view text);

// The compact JSON text of a value: no white space between tokens, strings escaped where JSON
// requires it (quotation mark, reverse solidus, control characters), numbers as by write_number.
std::string write(const Value& value);

// A double in the shortest form that reads back as the same double: plain decimal with a ".0"
// for whole numbers below 1e16, the exponent form from 1e16 on and below 1e-5, "null" when the
// value is not finite.
std::string write_number(double value);

// A JSON string literal of the text, quotation marks included.
std::string quote(std::string_view text);

}  // namespace mirvel::telemetry::json
