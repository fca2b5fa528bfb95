#pragma once

// The Application Insights custom-event envelope: one usage event as it is queued and sent.

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "velmora/json.hpp"

namespace mirvel::telemetry::events {

namespace json = velmora::json;

// The operating system the library was built for: the "platform" property and the "ai.device.os"
// tag.
#if defined(__APPLE__)
inline constexpr std::string_view PLATFORM = "macos";
#elif defined(__linux__)
inline constexpr std::string_view PLATFORM = "linux";
#else
#error "telemetry names no platform for this system"
#endif

struct EventData {
  std::string name;
  // Texts, booleans and other JSON values that are not numbers.
  std::map<std::string, std::string> properties;
  // Numbers as doubles.
  std::map<std::string, double> measurements;
};

struct EnvelopeData {
  std::string base_type = "EventData";
  EventData base_data;
};

struct Tags {
  std::string user_id;
  std::string application_ver;
  std::string device_os{PLATFORM};
};

struct Envelope {
  std::string name;
  std::string time;
  std::string ikey;
  Tags tags;
  EnvelopeData data;

  // The event with the current time, the identifier and version in the tags, and each property
  // sorted into "properties" or "measurements" by the kind of its value.
  static Envelope custom_event(std::string_view id, std::string_view version, std::string_view name,
                               json::Object properties);

  // The compact JSON text, members in the order of the envelope format.
  std::string to_json() const;
};

// The time in UTC as "YYYY-MM-DDTHH:MM:SS.mmmZ", milliseconds truncated; a time before 1970 gives
// the start of 1970.
std::string format_time(std::chrono::system_clock::time_point time);

}  // namespace mirvel::telemetry::events
