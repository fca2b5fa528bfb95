#pragma once

// The numbers of attributes a document can do without: a value that is no
// number the attribute can hold is read as absent (or, beyond its limits, as
// the nearer limit) with a warning, and the rest of the document is read. A
// word processor opens such a document.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ooxpack/reader/number.hpp"

namespace ooxpack::reader::lenient {

// An attribute of a WordprocessingML element, by their local names.
struct Place {
  std::string_view element;
  std::string_view attribute;
};

// Warns that the value `text` of `place`, for its `fault`, is read as
// `reading`: once for each attribute of each element in the part being read
// (failure::PartScope names it), however often its value is bad; outside a
// part, for each bad value.
void warn(Place place, std::string_view text, std::string_view fault, std::string_view reading);

// The value read by the rules of the number parsers; for a bad one, the
// nearer limit where a measure is beyond the limits of its type, else none.

std::optional<std::uint64_t> u64(std::string_view text, Place place);
std::optional<std::int32_t> i32(std::string_view text, Place place);
std::optional<std::uint64_t> measure_u64(std::string_view text, number::Unit unit, Place place);
std::optional<std::int32_t> measure_i32(std::string_view text, number::Unit unit, Place place);
std::optional<std::uint32_t> measure_u32(std::string_view text, Place place);
std::optional<double> f64(std::string_view text, Place place);

}  // namespace ooxpack::reader::lenient
