#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ooxpack/reader/errors.hpp"

namespace ooxpack::reader::number {

// Integer attributes: an optional sign and one or more ASCII digits, nothing
// else. "+" is allowed for every integer, "-" only for signed ones. A failure
// throws NumError with its kind (Empty, InvalidDigit, PosOverflow,
// NegOverflow).
std::uint64_t parse_u64(std::string_view text);
std::uint32_t parse_u32(std::string_view text);
std::int32_t parse_i32(std::string_view text);

// The same rules without failing: the value, or nothing.
std::optional<std::uint64_t> try_parse_u64(std::string_view text);

// Measures (twips, half-points, eighth-points): an integer as above, or a
// decimal number with a fraction or an exponent, as some exporters write
// where an integer belongs ("13.999999999999986"), rounded to the nearest
// integer, halves away from zero. Anything else fails as the integer
// parsers do; a rounded value out of range gives PosOverflow or NegOverflow.
std::int32_t parse_measure_i32(std::string_view text);
std::uint32_t parse_measure_u32(std::string_view text);
std::uint64_t parse_measure_u64(std::string_view text);
std::optional<std::uint64_t> try_parse_measure_u64(std::string_view text);

// A decimal number with optional sign, fraction and exponent, or infinity or
// not-a-number; a failure throws NumFloatError (Empty or Invalid).
double parse_f64(std::string_view text);

// Truncates toward zero, saturating at the limits of 64 bits; not-a-number
// gives 0.
std::int64_t truncate_i64(double value);

}  // namespace ooxpack::reader::number
