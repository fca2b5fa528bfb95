#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ooxpack::reader::number {

// Integer attributes: an optional sign and one or more ASCII digits, nothing
// else. "+" is allowed for every integer, "-" only for signed ones. A failure
// throws NumError with its kind (Empty, InvalidDigit, PosOverflow,
// NegOverflow).
std::uint64_t parse_u64(std::string_view text);
std::uint32_t parse_u32(std::string_view text);
std::int32_t parse_i32(std::string_view text);

// An id that only pairs the ends of a range (a bookmark's, a comment
// range's), kept as an unsigned 64-bit integer: any integer is a valid id,
// so one the model cannot hold (negative, or too large) gives nothing; text
// that is no integer fails as parse_u64 does.
std::optional<std::uint64_t> parse_range_id(std::string_view text);

// What a measure counts. A measure in twips (twentieths of a point) or in
// half-points may also be written with a unit, as the strict conformance
// writes it: a decimal number directly followed by "mm", "cm", "in", "pt",
// "pc" or "pi" ("2.5in", "12pt", "1.27cm"), converted into the count. A
// count of anything else (eighth-points, characters) takes no unit.
enum class Unit : std::uint8_t { Count, Twips, HalfPoints };

// Measures: an integer as above, or a decimal number with a fraction or an
// exponent, as some exporters write where an integer belongs
// ("13.999999999999986"), or a measure with a unit where `unit` takes one,
// rounded to the nearest integer, halves away from zero. Anything else fails
// as the integer parsers do; a rounded value out of range gives PosOverflow
// or NegOverflow.
std::int32_t parse_measure_i32(std::string_view text, Unit unit = Unit::Count);
std::uint32_t parse_measure_u32(std::string_view text);
std::uint64_t parse_measure_u64(std::string_view text, Unit unit = Unit::Count);
std::optional<std::uint64_t> try_parse_measure_u64(std::string_view text);

// The measures above, for a reader that passes over a bad value: one beyond
// the type's limits gives the nearer limit, text that is no measure none.
std::optional<std::int32_t> clamped_measure_i32(std::string_view text, Unit unit = Unit::Count);
std::optional<std::uint32_t> clamped_measure_u32(std::string_view text);

// A width written as a percentage ("50%"), in fiftieths of a percent (2500),
// or with a unit, in twips, rounded as measures are and saturating at the
// limits of 64 bits, as a plain width does; none for other text.
std::optional<std::int64_t> parse_qualified_width(std::string_view text);

// A decimal number with optional sign, fraction and exponent, or infinity or
// not-a-number; a failure throws NumFloatError (Empty or Invalid).
double parse_f64(std::string_view text);

// Truncates toward zero, saturating at the limits of 64 bits; not-a-number
// gives 0.
std::int64_t truncate_i64(double value);

}  // namespace ooxpack::reader::number
