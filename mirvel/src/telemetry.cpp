#include "mirvel/telemetry.hpp"

#include <pthread.h>

#include <charconv>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "mirvel/telemetry/events.hpp"
#include "mirvel/telemetry/https.hpp"
#include "mirvel/telemetry/settings.hpp"
#include "mirvel/telemetry/storage.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::telemetry {
namespace {

constexpr std::size_t MAX_DROPPED_NAME_CHARS = 64;

// The process-wide state behind its mutex; absent until init. Never destroyed, so that threads
// still running at exit find it intact.
struct StateCell {
  std::mutex mutex;
  std::optional<State> state;
};

StateCell& state_cell() {
  static auto* cell = new StateCell;
  return *cell;
}

std::uint64_t now_seconds() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// A version part: decimal digits only, within 32 bits; anything else counts 0.
std::uint32_t version_part(std::string_view part) {
  std::uint32_t value = 0;
  if (part.empty()) return 0;
  for (const char c : part) {
    if (c < '0' || c > '9') return 0;
  }
  const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
  return result.ec == std::errc() ? value : 0;
}

void add_unless_present(json::Object& properties, std::string_view name, json::Value value) {
  if (properties.find(name) == nullptr) properties.set(std::string(name), std::move(value));
}

// Builds the event's JSON text under the state mutex; nothing when telemetry is off or not
// started (the job's analysis properties then stay where they are).
std::optional<std::string> build_event(std::string_view name, json::Object properties) {
  StateCell& cell = state_cell();
  std::lock_guard guard(cell.mutex);
  if (!cell.state || !cell.state->enabled) return std::nullopt;
  const State& state = *cell.state;
  // Caller-given properties win over analysis properties of the same name.
  json::Object taken = take_analysis();
  for (const json::Member& member : taken)
    add_unless_present(properties, member.name, member.value);
  add_unless_present(properties, "client", state.client);
  add_unless_present(properties, "platform", std::string(events::PLATFORM));
  const std::uint64_t now = now_seconds();
  const std::uint64_t tenure = now > state.installed_at ? now - state.installed_at : 0;
  add_unless_present(properties, "tenure_secs", tenure);
  return events::Envelope::custom_event(state.id, state.version, name, std::move(properties))
      .to_json();
}

// Tracks the event; an oversize event is replaced by "event_dropped_oversize", once: a
// replacement that is itself too large (a very long client name) is dropped.
void track_event(std::string_view name, json::Object properties, bool replace_oversize) {
  const auto text = build_event(name, std::move(properties));
  // Another process (the desktop application, another host) may have opted out since this one
  // started: an event recorded now could otherwise be sent once telemetry is switched on again.
  if (!text || !storage::is_enabled()) return;
  if (text->size() <= MAX_EVENT_BYTES) {
    storage::append_event(*text);
    flush_background();
    return;
  }
  if (!replace_oversize) return;
  json::Object dropped;
  dropped.set("event", std::string(truncate_chars(name, MAX_DROPPED_NAME_CHARS)));
  dropped.set("original_bytes", static_cast<std::uint64_t>(text->size()));
  track_event("event_dropped_oversize", std::move(dropped), false);
}

void set_state_enabled(bool enabled) {
  StateCell& cell = state_cell();
  std::lock_guard guard(cell.mutex);
  if (cell.state) cell.state->enabled = enabled;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string body;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) body += '\n';
    body += lines[i];
  }
  return body;
}

}  // namespace

std::string normalize_version(std::string_view version) {
  std::string_view rest = unicode_text::trim(version);
  std::string out;
  for (int i = 0; i < 4; ++i) {
    const std::size_t end = rest.find_first_of(".+-");
    const std::uint32_t value = version_part(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (i > 0) out += '.';
    out += std::to_string(value);
  }
  return out;
}

void init(std::string_view client, std::string_view version) {
  storage::Identity identity;
  {
    StateCell& cell = state_cell();
    std::lock_guard guard(cell.mutex);
    if (cell.state) return;
    const bool enabled = storage::is_enabled();
    if (enabled) identity = storage::get_or_create_id();
    cell.state = State{std::string(client), normalize_version(version), identity.id,
                       identity.installed_at, enabled};
  }
  if (identity.created) {
    json::Object properties;
    properties.set("client", std::string(client));
    track("app_installed", std::move(properties));
  }
}

void set_enabled(bool enabled) {
  if (enabled) {
    storage::set_enabled(true);
    set_state_enabled(true);
    return;
  }
  // The opt-out event is the last one queued: the state is switched off before the final send,
  // so no event tracked afterwards can be sent, and the marker stops every later flush.
  track("telemetry_disabled", {});
  set_state_enabled(false);
  flush();
  storage::set_enabled(false);
}

bool is_enabled() {
  return storage::is_enabled();
}

void track(std::string_view name, json::Object properties) {
  track_event(name, std::move(properties), true);
}

void flush() {
  std::lock_guard guard(FLUSH_LOCK);
  if (!storage::is_enabled() || !settings::sending_configured()) return;
  const std::vector<std::string> lines = storage::take_events();
  if (lines.empty()) return;
  const std::string url = "https://" + settings::ingestion_host() + "/v2/track";
  const auto status = https::post_json(url, join_lines(lines), settings::ca_file());
  // Below 500 the endpoint has taken or refused the batch for good; otherwise it is sent again.
  if (status && *status < 500) storage::mark_sent();
}

void flush_background() {
  try {
    std::thread worker([] { flush(); });
    pthread_setname_np(worker.native_handle(), "telemetry-flush");
    worker.detach();
  } catch (const std::system_error&) {
    // No thread: the events stay queued for the next send.
  }
}

}  // namespace mirvel::telemetry
