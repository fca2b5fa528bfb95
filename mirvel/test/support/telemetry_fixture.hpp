#pragma once

// Shared set-up of the telemetry tests: a fresh telemetry folder per test under a temporary
// XDG_DATA_HOME, sending switched off unless a test configures a host, telemetry started once per
// process with a fixed client, and a wait for the detached flush threads at the end of each test.

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "mirvel/telemetry.hpp"
#include "mirvel/telemetry/storage.hpp"
#include "temp_dir.hpp"
#include "velmora/json.hpp"

namespace mirvel::telemetry::testing {

namespace fs = std::filesystem;

inline constexpr const char* TEST_KEY = "01234567-89ab-cdef-0123-456789abcdef";

using mirvel::test::read_file;
using mirvel::test::TempDir;

inline void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Number of this process's threads named "telemetry-flush".
inline int flush_thread_count() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name = read_file(task.path() / "comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == "telemetry-flush") ++count;
  }
  return count;
}

// Waits (at most about 60 seconds) until no flush thread runs any more.
inline bool wait_for_flush_threads() {
  for (int i = 0; i < 6000; ++i) {
    if (flush_thread_count() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Sets the environment variable, or removes it when the value is null, once no flush thread
// runs: each of them reads the environment, and one reading it while a variable is added can
// read the list of variables after it was moved and freed.
inline void set_environment(const char* name, const char* value) {
  EXPECT_TRUE(wait_for_flush_threads());
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

inline json::Object object(std::vector<json::Member> members) {
  return json::Object::from_members(std::move(members));
}

inline bool has(const json::Object& object, std::string_view name) {
  return object.find(name) != nullptr;
}

// The member's value; null (and a failed expectation) when it is missing.
inline json::Value at(const json::Object& object, std::string_view name) {
  const json::Value* value = object.find(name);
  EXPECT_NE(value, nullptr) << name;
  return value != nullptr ? *value : json::Value();
}

// The members of a JSON object found by a path of member names; an empty object when missing.
inline json::Object member_object(const json::Value& root,
                                  std::initializer_list<const char*> path) {
  const json::Value* value = &root;
  for (const char* name : path) {
    value = value->find(name);
    if (value == nullptr) return {};
  }
  const auto* found = value->get_if<json::Object>();
  return found != nullptr ? *found : json::Object();
}

inline json::Value parse_line(const std::string& line) {
  try {
    return json::parse(line);
  } catch (const json::ParseError& error) {
    ADD_FAILURE() << error.what() << ": " << line;
    return json::Value();
  }
}

inline json::Object properties_of(const std::string& line) {
  return member_object(parse_line(line), {"data", "baseData", "properties"});
}

inline json::Object measurements_of(const std::string& line) {
  return member_object(parse_line(line), {"data", "baseData", "measurements"});
}

inline std::string event_name_of(const std::string& line) {
  const json::Object base = member_object(parse_line(line), {"data", "baseData"});
  const json::Value* name = base.find("name");
  const auto* text = name != nullptr ? name->get_if<std::string>() : nullptr;
  return text != nullptr ? *text : std::string();
}

// Per test: a fresh folder, no sending, telemetry on.
class TelemetryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wait_for_flush_threads());
    setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
    setenv("MIRVEL_TELEMETRY_HOST", "", 1);
    setenv("MIRVEL_TELEMETRY_KEY", TEST_KEY, 1);
    unsetenv("MIRVEL_TELEMETRY_CA_FILE");
    init("tests", "1.2.3");
    set_enabled(true);
    ASSERT_TRUE(wait_for_flush_threads());
    storage::clear_buffer();
    // What an earlier job left for the next event is taken by none of this test's.
    { const JobAnalysis earlier; }
  }

  void TearDown() override {
    EXPECT_TRUE(wait_for_flush_threads());
    unsetenv("MIRVEL_TELEMETRY_HOST");
    unsetenv("MIRVEL_TELEMETRY_KEY");
  }

  fs::path dir() const { return temp_.path() / "Tavlore"; }
  fs::path queue() const { return dir() / "telemetry.jsonl"; }
  fs::path sending() const { return dir() / "telemetry.jsonl.sending"; }
  fs::path marker() const { return dir() / "telemetry_disabled"; }
  std::vector<std::string> queued() const { return storage::read_lines(queue()); }

  TempDir temp_;
};

}  // namespace mirvel::telemetry::testing

// Runs `body` in a fresh copy of this test program with a fresh telemetry folder (telemetry is
// started once per process); the copy exits 0 when the body returns true.
#define EXPECT_IN_OWN_PROCESS(body)                                 \
  do {                                                              \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                 \
    EXPECT_EXIT(                                                    \
        {                                                           \
          bool ok;                                                  \
          {                                                         \
            ::mirvel::telemetry::testing::TempDir temp;             \
            setenv("XDG_DATA_HOME", temp.path().c_str(), 1);        \
            setenv("MIRVEL_TELEMETRY_HOST", "", 1);                 \
            ok = (body)(temp.path() / "Tavlore");                   \
            ::mirvel::telemetry::testing::wait_for_flush_threads(); \
          }                                                         \
          std::exit(ok ? 0 : 1);                                    \
        },                                                          \
        ::testing::ExitedWithCode(0), "");                          \
  } while (false)
