#pragma once

// Usage telemetry: the process-wide telemetry state, and the tracking and sending of usage events
// with the analysis properties that conversions record (mirvel/telemetry/properties.hpp).
//
// Two process-wide locks: the state mutex, held only while telemetry is started or switched and
// while an event is built, and the flush lock, held for a whole send. No code path holds both.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "mirvel/telemetry/properties.hpp"
#include "velmora/json.hpp"

namespace mirvel::telemetry {

// ---- Telemetry state ----

struct State {
  std::string client;
  std::string version;
  std::string id;
  std::uint64_t installed_at = 0;
  bool enabled = false;
};

// Starts telemetry for this process; only the first call has an effect.
void init(std::string_view client, std::string_view version);

// Switches telemetry on or off for this and later processes. Switching off tracks
// "telemetry_disabled", sends what is queued, then writes the opt-out marker and deletes the queue.
void set_enabled(bool enabled);

// True unless the user has opted out (the marker file exists).
bool is_enabled();

// Four decimal numbers joined by full stops, read from the parts of a version text.
std::string normalize_version(std::string_view version);

// ---- Events ----

// Events whose JSON text is longer are replaced by "event_dropped_oversize".
inline constexpr std::size_t MAX_EVENT_BYTES = 65'536;

// Records a usage event with the analysis properties of the calling thread's current job (or,
// outside a job, those the last job left) and starts a background send. Does nothing while
// telemetry is off or not started.
void track(std::string_view name, json::Object properties);

// Sends the queued events in one request, synchronously. Nothing is sent while the opt-out marker
// exists or when no ingestion host and key are configured.
void flush();

// Runs flush on a detached thread named "telemetry-flush".
void flush_background();

// Serialises sends; guards no data. (A std::mutex is never torn down at exit, so detached flush
// threads may still hold it while the process ends.)
inline std::mutex FLUSH_LOCK;

}  // namespace mirvel::telemetry
