#include "mirvel/telemetry/events.hpp"

#include <cstdio>
#include <ctime>

#include "mirvel/telemetry/settings.hpp"

namespace mirvel::telemetry::events {
namespace {

std::string without_hyphens(std::string_view key) {
  std::string out;
  for (const char c : key) {
    if (c != '-') out += c;
  }
  return out;
}

// Where one property goes: numbers become measurements, everything else a property text.
struct Sorter {
  EventData& data;
  const std::string& key;

  void operator()(bool b) const { data.properties[key] = b ? "true" : "false"; }
  void operator()(std::uint64_t u) const { data.measurements[key] = static_cast<double>(u); }
  void operator()(std::int64_t i) const { data.measurements[key] = static_cast<double>(i); }
  void operator()(double d) const { data.measurements[key] = d; }
  void operator()(const std::string& s) const { data.properties[key] = s; }
  template <typename Other>
  void operator()(const Other& value) const {
    data.properties[key] = json::write_compact(json::Value(value));
  }
};

std::string quote(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

std::string number(double value) {
  std::string out;
  json::append_double(out, value);
  return out;
}

void write_member(std::string& out, std::string_view name, std::string_view json_value,
                  bool first = false) {
  if (!first) out += ',';
  json::append_string(out, name);
  out += ':';
  out += json_value;
}

}  // namespace

Envelope Envelope::custom_event(std::string_view id, std::string_view version,
                                std::string_view name, json::Object properties) {
  const std::string key = settings::instrumentation_key();
  Envelope envelope;
  envelope.name = "Microsoft.ApplicationInsights." + without_hyphens(key) + ".Event";
  envelope.time = format_time(std::chrono::system_clock::now());
  envelope.ikey = key;
  envelope.tags.user_id = id;
  envelope.tags.application_ver = version;
  EventData& data = envelope.data.base_data;
  data.name = name;
  for (const json::Member& member : properties) {
    std::visit(Sorter{data, member.name}, static_cast<const json::ValueVariant&>(member.value));
  }
  return envelope;
}

std::string Envelope::to_json() const {
  std::string tags_json = "{";
  write_member(tags_json, "ai.user.id", quote(tags.user_id), true);
  write_member(tags_json, "ai.application.ver", quote(tags.application_ver));
  write_member(tags_json, "ai.device.os", quote(tags.device_os));
  tags_json += '}';

  const EventData& event = data.base_data;
  std::string properties_json = "{";
  for (const auto& [key, value] : event.properties) {
    write_member(properties_json, key, quote(value), properties_json.size() == 1);
  }
  properties_json += '}';

  std::string base_data = "{";
  write_member(base_data, "ver", "2", true);
  write_member(base_data, "name", quote(event.name));
  write_member(base_data, "properties", properties_json);
  if (!event.measurements.empty()) {
    std::string measurements_json = "{";
    for (const auto& [key, value] : event.measurements) {
      write_member(measurements_json, key, number(value), measurements_json.size() == 1);
    }
    measurements_json += '}';
    write_member(base_data, "measurements", measurements_json);
  }
  base_data += '}';

  std::string data_json = "{";
  write_member(data_json, "baseType", quote(data.base_type), true);
  write_member(data_json, "baseData", base_data);
  data_json += '}';

  std::string out = "{";
  write_member(out, "name", quote(name), true);
  write_member(out, "time", quote(time));
  write_member(out, "iKey", quote(ikey));
  write_member(out, "tags", tags_json);
  write_member(out, "data", data_json);
  out += '}';
  return out;
}

std::string format_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto since_epoch = duration_cast<milliseconds>(time.time_since_epoch());
  // Milliseconds are truncated; duration_cast rounds towards zero, which is truncation for
  // times after 1970, and earlier times are clamped to 1970.
  if (since_epoch.count() < 0) since_epoch = milliseconds(0);
  const auto seconds = duration_cast<std::chrono::seconds>(since_epoch);
  const std::time_t whole = static_cast<std::time_t>(seconds.count());
  std::tm calendar{};
  gmtime_r(&whole, &calendar);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ",
                calendar.tm_year + 1900, calendar.tm_mon + 1, calendar.tm_mday, calendar.tm_hour,
                calendar.tm_min, calendar.tm_sec,
                static_cast<int>((since_epoch - seconds).count()));
  return buffer;
}

}  // namespace mirvel::telemetry::events
