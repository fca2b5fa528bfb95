#pragma once

// The analysis properties of usage telemetry: a small map per job (a run of the C interface, an
// open, a save, a paste of the application) in which its conversions record what they saw, taken
// along by the usage event the job tracks. Part of the conversion core, so recording needs nothing
// of the sending side.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmora/json.hpp"

namespace mirvel::telemetry {

namespace json = velmora::json;

// A job's map holds at most this many keys; a new key beyond it is dropped.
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

// One job's map, begun empty. While it lives it is the calling thread's current job: what is
// recorded goes into its map, and a usage event tracked meanwhile takes the map along. Outside
// any job nothing is recorded, so a job never sees another's counts. What the job's events have
// not taken when it ends is kept for the thread's next event, which a host of the C interface
// tracks after the run that converted. Jobs nest: the outer one is current again when the inner
// one ends.
class JobAnalysis {
 public:
  JobAnalysis();
  ~JobAnalysis();
  JobAnalysis(const JobAnalysis&) = delete;
  JobAnalysis& operator=(const JobAnalysis&) = delete;

 private:
  json::Object properties_;
  json::Object* outer_;
};

// The map the thread's next event takes: the current job's, or else the one the last job left.
const json::Object& analysis();

// The map the thread's next event takes, leaving it empty.
json::Object take_analysis();

}  // namespace mirvel::telemetry
