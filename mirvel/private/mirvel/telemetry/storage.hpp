#pragma once

// The telemetry files of one user: installation identifier, opt-out marker, the queue of events
// not yet sent and the batch a send is working on. They live in $XDG_DATA_HOME/Tavlore, or
// ~/.local/share/Tavlore when XDG_DATA_HOME is unset; the folder is created 0700 and the files
// 0600. Without a usable folder (no absolute, UTF-8 XDG_DATA_HOME or HOME) nothing is read from or
// written to disk.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace mirvel::telemetry::storage {

inline constexpr std::string_view ID_FILE = "telemetry_id";
inline constexpr std::string_view DISABLED_FILE = "telemetry_disabled";
inline constexpr std::string_view QUEUE_FILE = "telemetry.jsonl";
inline constexpr std::string_view SENDING_FILE = "telemetry.jsonl.sending";

// The queue file never grows past this many bytes; events that do not fit are dropped.
inline constexpr std::uint64_t MAX_QUEUE_BYTES = 1'000'000;

// The telemetry folder, or nothing when the environment names no usable one.
std::optional<std::filesystem::path> telemetry_dir();

// True unless the opt-out marker is found in the folder.
bool is_enabled();

// Removes the opt-out marker (true), or writes it and deletes both queue files (false). Every file
// error is ignored.
void set_enabled(bool enabled);

struct Identity {
  std::string id;
  std::uint64_t installed_at = 0;
  bool created = false;
};

// The installation identifier and install time from the identifier file; a missing or damaged
// file is replaced by a new random identifier and the current time (created true).
Identity get_or_create_id();

// Appends one serialised event (a text without line feeds) to the queue file, unless that would
// take the file past MAX_QUEUE_BYTES (then nothing is written and success returned).
std::error_code append_event(std::string_view line);

// The lines to send: the batch left by an earlier send, or else the whole queue, moved to the
// sending name first. Empty when there is nothing to send.
std::vector<std::string> take_events();

// Deletes the sending file; errors ignored.
void mark_sent();

// The non-blank lines of a file (a carriage return ending a line dropped); none when the file
// cannot be read or is not UTF-8.
std::vector<std::string> read_lines(const std::filesystem::path& path);

// Deletes the queue and the sending file; errors ignored.
void clear_buffer();

}  // namespace mirvel::telemetry::storage
