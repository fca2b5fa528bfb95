#pragma once

// The analysis properties of usage telemetry: a small map per thread in which conversions record
// what they saw, taken along by the thread's next usage event. Part of the conversion core, so
// recording needs nothing of the sending side.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmora/json.hpp"

namespace mirvel::telemetry {

namespace json = velmora::json;

// The calling thread's map holds at most this many keys; a new key beyond it is dropped.
inline constexpr std::size_t MAX_ANALYSIS_ENTRIES = 50;

// The first n characters (code points) of the text, or the whole text when it is shorter.
std::string_view truncate_chars(std::string_view text, std::size_t n);

// Stores a text, cut to its first 256 characters.
void record_analysis(std::string_view key, std::string_view value);

// Stores a number.
void record_analysis_number(std::string_view key, std::uint64_t value);

// Adds the amount to the number stored under the key (0 when the key holds no non-negative
// integer), saturating at the largest 64-bit value.
void increment_analysis(std::string_view key, std::uint64_t amount = 1);

// Empties the calling thread's map.
void clear_analysis();

// The calling thread's map as it stands.
const json::Object& analysis();

// The calling thread's map, leaving it empty.
json::Object take_analysis();

}  // namespace mirvel::telemetry
