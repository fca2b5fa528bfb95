// The event envelope: its exact JSON for each kind of property value, and the time format.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <limits>
#include <string>

#include "mirvel/telemetry/events.hpp"

namespace mirvel::telemetry::events {
namespace {

constexpr const char* KEY = "01234567-89ab-cdef-0123-456789abcdef";

class EnvelopeTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("MIRVEL_TELEMETRY_KEY", KEY, 1); }
  void TearDown() override { unsetenv("MIRVEL_TELEMETRY_KEY"); }
};

// The envelope of one event with the given properties, its time fixed for comparison.
std::string envelope_json(json::Object properties) {
  Envelope envelope = Envelope::custom_event("id-1", "1.2.0.0", "opened", std::move(properties));
  envelope.time = "T";
  return envelope.to_json();
}

std::string expected_json(const std::string& base_data_rest) {
  return std::string(
             "{\"name\":\"Microsoft.ApplicationInsights.0123456789abcdef0123456789abcdef"
             ".Event\",\"time\":\"T\",\"iKey\":\"") +
         KEY +
         "\",\"tags\":{\"ai.user.id\":\"id-1\",\"ai.application.ver\":\"1.2.0.0\","
         "\"ai.device.os\":\"linux\"},\"data\":{\"baseType\":\"EventData\",\"baseData\":{"
         "\"ver\":2,\"name\":\"opened\"," +
         base_data_rest + "}}}";
}

TEST_F(EnvelopeTest, EachPropertyKindHasItsPlace) {
  struct Row {
    const char* name;
    json::Value value;
    const char* base_data_rest;
  };
  json::Object object;
  object.set("b", json::Value(std::uint64_t{1}));
  object.set("a", json::Value(json::Array{json::Value(nullptr)}));
  const Row rows[] = {
      {"true", json::Value(true), "\"properties\":{\"p\":\"true\"}"},
      {"false", json::Value(false), "\"properties\":{\"p\":\"false\"}"},
      {"text", json::Value(std::string("a\"b\n\xC3\xA9")),
       "\"properties\":{\"p\":\"a\\\"b\\n\xC3\xA9\"}"},
      {"null", json::Value(nullptr), "\"properties\":{\"p\":\"null\"}"},
      {"array", json::Value(json::Array{json::Value(std::uint64_t{1}), json::Value(2.5)}),
       "\"properties\":{\"p\":\"[1,2.5]\"}"},
      {"object", json::Value(object), "\"properties\":{\"p\":\"{\\\"a\\\":[null],\\\"b\\\":1}\"}"},
      {"unsigned", json::Value(std::uint64_t{3}), "\"properties\":{},\"measurements\":{\"p\":3.0}"},
      {"negative", json::Value(std::int64_t{-3}),
       "\"properties\":{},\"measurements\":{\"p\":-3.0}"},
      {"fraction", json::Value(0.25), "\"properties\":{},\"measurements\":{\"p\":0.25}"},
      {"large", json::Value(std::uint64_t{10'000'000'000'000'000}),
       "\"properties\":{},\"measurements\":{\"p\":1e16}"},
      {"beyond 2^53", json::Value(std::uint64_t{9'007'199'254'740'993}),
       "\"properties\":{},\"measurements\":{\"p\":9007199254740992.0}"},
      {"infinite", json::Value(std::numeric_limits<double>::infinity()),
       "\"properties\":{},\"measurements\":{\"p\":null}"},
  };
  for (const Row& row : rows) {
    json::Object properties;
    properties.set("p", row.value);
    EXPECT_EQ(envelope_json(std::move(properties)), expected_json(row.base_data_rest)) << row.name;
  }
}

TEST_F(EnvelopeTest, PropertiesAlwaysPresentMeasurementsOnlyWhenNeeded) {
  EXPECT_EQ(envelope_json({}), expected_json("\"properties\":{}"));
  json::Object properties;
  properties.set("count", std::uint64_t{3});
  properties.set("who", std::string("x"));
  properties.set("ok", true);
  properties.set("size", 1.5);
  EXPECT_EQ(envelope_json(std::move(properties)),
            expected_json("\"properties\":{\"ok\":\"true\",\"who\":\"x\"},"
                          "\"measurements\":{\"count\":3.0,\"size\":1.5}"));
}

TEST_F(EnvelopeTest, AnEmptyKeyLeavesTheNameWithoutIt) {
  setenv("MIRVEL_TELEMETRY_KEY", "", 1);
  const Envelope envelope = Envelope::custom_event("", "0.0.0.0", "x", {});
  EXPECT_EQ(envelope.name, "Microsoft.ApplicationInsights..Event");
  EXPECT_EQ(envelope.ikey, "");
}

TEST_F(EnvelopeTest, TheTimeIsTheCurrentTime) {
  const std::string before = format_time(std::chrono::system_clock::now());
  const Envelope envelope = Envelope::custom_event("i", "v", "n", {});
  const std::string after = format_time(std::chrono::system_clock::now());
  EXPECT_LE(before, envelope.time);
  EXPECT_LE(envelope.time, after);
}

TEST(FormatTime, WritesUtcWithTruncatedMilliseconds) {
  using namespace std::chrono;
  struct Row {
    sys_time<microseconds> time;
    const char* text;
  };
  const auto day = sys_days{year{2024} / March / 5};
  const Row rows[] = {
      {day + 7h + 8min + 9s + 123900us, "2024-03-05T07:08:09.123Z"},
      {sys_days{year{1970} / January / 1}, "1970-01-01T00:00:00.000Z"},
      {sys_days{year{1969} / December / 31} + 23h, "1970-01-01T00:00:00.000Z"},
      {sys_days{year{1999} / December / 31} + 23h + 59min + 59s + 999999us,
       "1999-12-31T23:59:59.999Z"},
      {sys_days{year{2096} / February / 29} + 1ms, "2096-02-29T00:00:00.001Z"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(format_time(time_point_cast<system_clock::duration>(row.time)), row.text) << row.text;
  }
}

}  // namespace
}  // namespace mirvel::telemetry::events
