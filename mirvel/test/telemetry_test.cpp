// Tracking events: the properties an event gets, telemetry off, oversize events, starting and
// switching telemetry. Tests that need a process of their own (telemetry is started once per
// process) run their body in a fresh copy of the test program.

#include "mirvel/telemetry.hpp"

#include <chrono>
#include <string>

#include "mirvel/telemetry/events.hpp"
#include "telemetry_fixture.hpp"

namespace mirvel::telemetry {
namespace {

using events::Envelope;
using testing::at;
using testing::event_name_of;
using testing::has;
using testing::measurements_of;
using testing::object;
using testing::properties_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

class TrackTest : public testing::TelemetryTest {};

json::Value text(const char* s) {
  return json::Value(std::string(s));
}

TEST_F(TrackTest, AnEventGetsTheAnalysisPropertiesClientPlatformAndTenure) {
  const JobAnalysis job;
  record_analysis_number("b_blocks", 4);
  record_analysis("who", "analysis");
  json::Object properties;
  properties.set("count", std::uint64_t{3});
  properties.set("ok", true);
  properties.set("list", json::Array{json::Value(std::uint64_t{1}), json::Value(std::uint64_t{2})});
  properties.set("who", text("x"));
  track("opened", std::move(properties));
  EXPECT_TRUE(analysis().empty());

  const auto lines = queued();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(event_name_of(lines[0]), "opened");
  const json::Object props = properties_of(lines[0]);
  const json::Object expected_props = object({{"ok", text("true")},
                                              {"list", text("[1,2]")},
                                              {"who", text("x")},
                                              {"client", text("tests")},
                                              {"platform", text("linux")}});
  EXPECT_EQ(props, expected_props);
  const json::Object measures = measurements_of(lines[0]);
  EXPECT_EQ(at(measures, "count"), json::Value(3.0));
  EXPECT_EQ(at(measures, "b_blocks"), json::Value(4.0));
  EXPECT_EQ(measures.size(), 3u);
  const json::Value tenure_value = at(measures, "tenure_secs");
  const auto* tenure = tenure_value.get_if<double>();
  ASSERT_NE(tenure, nullptr);
  EXPECT_GE(*tenure, 0.0);
  EXPECT_LT(*tenure, 3600.0);  // the identifier was made by this test process
  EXPECT_NE(lines[0].find("\"tags\":{\"ai.user.id\":\""), std::string::npos);
  EXPECT_NE(lines[0].find("\"ai.application.ver\":\"1.2.3.0\",\"ai.device.os\":\"linux\"}"),
            std::string::npos);
}

TEST_F(TrackTest, AnEventWithoutPropertiesStillHasTheAddedOnes) {
  track("bare", {});
  const auto lines = queued();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(properties_of(lines[0]),
            object({{"client", text("tests")}, {"platform", text("linux")}}));
  EXPECT_TRUE(has(measurements_of(lines[0]), "tenure_secs"));
}

TEST_F(TrackTest, CallerPropertiesWinOverAddedOnes) {
  const JobAnalysis job;
  record_analysis("client", "from analysis");
  json::Object properties = object({{"platform", text("web")}, {"tenure_secs", text("none")}});
  track("mine", std::move(properties));
  const auto lines = queued();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(properties_of(lines[0]), object({{"client", text("from analysis")},
                                             {"platform", text("web")},
                                             {"tenure_secs", text("none")}}));
  EXPECT_TRUE(measurements_of(lines[0]).empty());
  EXPECT_EQ(lines[0].find("measurements"), std::string::npos);
}

TEST_F(TrackTest, WithTelemetryOffNothingIsStoredAndAnalysisStays) {
  const JobAnalysis job;
  set_enabled(false);
  ASSERT_TRUE(testing::wait_for_flush_threads());
  EXPECT_TRUE(fs::exists(marker()));
  record_analysis_number("b_blocks", 1);
  track("ignored", {});
  EXPECT_EQ(testing::flush_thread_count(), 0);
  EXPECT_FALSE(fs::exists(queue()));
  EXPECT_EQ(analysis().size(), 1u);
  EXPECT_FALSE(is_enabled());
  set_enabled(true);
  EXPECT_TRUE(is_enabled());
  track("counted", {});
  EXPECT_EQ(queued().size(), 1u);
  EXPECT_TRUE(analysis().empty());
}

TEST_F(TrackTest, AnOptOutByAnotherProcessStopsRecording) {
  testing::write_file(marker(), "");  // as another process switching telemetry off
  track("ignored", {});
  EXPECT_FALSE(fs::exists(queue()));
  fs::remove(marker());
  track("counted", {});
  EXPECT_EQ(queued().size(), 1u);
}

TEST_F(TrackTest, EveryStoredEventStartsANamedFlushThread) {
  // The threads find nothing to send (no host), so they end quickly; at least one of them is seen
  // while it waits for the flush lock held here.
  std::unique_lock hold(FLUSH_LOCK);
  track("one", {});
  track("two", {});
  EXPECT_EQ(testing::flush_thread_count(), 2);
  hold.unlock();
  EXPECT_TRUE(testing::wait_for_flush_threads());
  EXPECT_EQ(queued().size(), 2u);
}

TEST_F(TrackTest, AnOversizeEventIsReplacedByAReport) {
  const JobAnalysis job;
  const std::string name(100, 'n');
  // Every event here carries one analysis property, which the replacement must not get.
  json::Object properties = object({{"tenure_secs", text("fixed")}, {"pad", text("")}});
  record_analysis_number("b_blocks", 1);
  track(name, properties);
  const std::size_t base = queued().at(0).size();
  storage::clear_buffer();
  ASSERT_TRUE(testing::wait_for_flush_threads());

  properties.set("pad", json::Value(std::string(65'536 - base, 'p')));
  record_analysis_number("b_blocks", 1);
  track(name, properties);
  auto lines = queued();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 65'536u);
  EXPECT_EQ(event_name_of(lines[0]), name);
  storage::clear_buffer();
  ASSERT_TRUE(testing::wait_for_flush_threads());

  record_analysis_number("b_blocks", 1);
  properties.set("pad", json::Value(std::string(65'537 - base, 'p')));
  track(name, properties);
  lines = queued();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(event_name_of(lines[0]), "event_dropped_oversize");
  EXPECT_EQ(properties_of(lines[0]), object({{"event", text(std::string(64, 'n').c_str())},
                                             {"client", text("tests")},
                                             {"platform", text("linux")}}));
  const json::Object measures = measurements_of(lines[0]);
  EXPECT_EQ(at(measures, "original_bytes"), json::Value(65'537.0));
  EXPECT_TRUE(has(measures, "tenure_secs"));
  EXPECT_FALSE(has(measures, "b_blocks"));
  EXPECT_TRUE(analysis().empty());
}

TEST(NormalizeVersion, ReadsFourNumericParts) {
  struct Row {
    const char* version;
    const char* normalized;
  };
  const Row rows[] = {
      {"4.8.1.0", "4.8.1.0"},
      {"4.8.1", "4.8.1.0"},
      {"2.0.0-beta.3", "2.0.0.0"},
      {" \t1.2\xE2\x80\x83 ", "1.2.0.0"},
      {"0.0", "0.0.0.0"},
      {"v1.2", "0.2.0.0"},
      {"1.99999999999", "1.0.0.0"},
      {"4294967295.4294967296", "4294967295.0.0.0"},
      {"007.08", "7.8.0.0"},
      {"1+2-3.4.5.6", "1.2.3.4"},
      {"", "0.0.0.0"},
      {"...", "0.0.0.0"},
      {"1. 2", "1.0.0.0"},
      {"\xD9\xA3.1", "0.1.0.0"},  // an Arabic-Indic digit is not a decimal digit here
  };
  for (const Row& row : rows)
    EXPECT_EQ(normalize_version(row.version), row.normalized) << row.version;
}

TEST(TelemetryInit, OnlyTheFirstCallCounts) {
  EXPECT_IN_OWN_PROCESS([](const fs::path& dir) {
    init("first", "1.0");
    init("second", "2.0");
    track("e", {});
    const auto lines = storage::read_lines(dir / "telemetry.jsonl");
    // "app_installed" for the new identifier, then the event.
    return lines.size() == 2 && event_name_of(lines[0]) == "app_installed" &&
           at(properties_of(lines[0]), "client") == text("first") &&
           at(properties_of(lines[1]), "client") == text("first") &&
           lines[1].find("\"ai.application.ver\":\"1.0.0.0\"") != std::string::npos;
  });
}

TEST(TelemetryInit, WithTheMarkerPresentNoIdentifierIsReadOrWritten) {
  EXPECT_IN_OWN_PROCESS([](const fs::path& dir) {
    write_file(dir / "telemetry_disabled", "");
    init("c", "1");
    const bool untouched =
        !fs::exists(dir / "telemetry_id") && !fs::exists(dir / "telemetry.jsonl");
    set_enabled(true);
    track("e", {});
    const auto lines = storage::read_lines(dir / "telemetry.jsonl");
    // The state keeps the empty identifier until the next start.
    return untouched && lines.size() == 1 && event_name_of(lines[0]) == "e" &&
           lines[0].find("\"ai.user.id\":\"\"") != std::string::npos &&
           !fs::exists(dir / "telemetry_id");
  });
}

TEST(TelemetryInit, AnUnusableIdentifierIsReplacedAndReported) {
  EXPECT_IN_OWN_PROCESS([](const fs::path& dir) {
    write_file(dir / "telemetry_id", "only-an-id");
    init("c", "1");
    const auto lines = storage::read_lines(dir / "telemetry.jsonl");
    const std::string id_file = read_file(dir / "telemetry_id");
    return lines.size() == 1 && event_name_of(lines[0]) == "app_installed" && id_file.size() > 37 &&
           id_file.substr(0, 10) != "only-an-id";
  });
}

TEST(TelemetryInit, AKeptIdentifierIsUsedWithoutReport) {
  EXPECT_IN_OWN_PROCESS([](const fs::path& dir) {
    write_file(dir / "telemetry_id", "kept-id\n+17");
    init("c", "1");
    track("e", {});
    const auto lines = storage::read_lines(dir / "telemetry.jsonl");
    return lines.size() == 1 && event_name_of(lines[0]) == "e" &&
           lines[0].find("\"ai.user.id\":\"kept-id\"") != std::string::npos;
  });
}

TEST(TelemetryTrack, AnOversizeReportThatIsItselfOversizeIsDropped) {
  EXPECT_IN_OWN_PROCESS([](const fs::path& dir) {
    write_file(dir / "telemetry_id", "id\n1");
    init(std::string(70'000, 'c'), "1");
    track("e", {});
    return !fs::exists(dir / "telemetry.jsonl");
  });
}

TEST(TelemetryTrack, WithoutInitNothingIsRecorded) {
  EXPECT_IN_OWN_PROCESS([](const fs::path& dir) {
    track("e", {});
    return !fs::exists(dir) && is_enabled();
  });
}

TEST_F(TrackTest, SwitchingOffLeavesOnlyTheMarkerEvenWhenTheFinalSendFails) {
  // Port 9 (discard) of the loopback address: the connection is refused, the batch kept.
  setenv("MIRVEL_TELEMETRY_HOST", "127.0.0.1:9", 1);
  track("before", {});
  set_enabled(false);
  EXPECT_TRUE(fs::exists(marker()));
  EXPECT_FALSE(fs::exists(queue()));
  EXPECT_FALSE(fs::exists(sending()));
  track("after", {});
  EXPECT_FALSE(fs::exists(queue()));
}

}  // namespace
}  // namespace mirvel::telemetry
