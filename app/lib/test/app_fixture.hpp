#pragma once

// Shared set-up of the application tests: per test a fresh folder standing in for the user's
// configuration and data folders (settings and telemetry), telemetry started as the application
// starts it with nothing ever sent, a fake shell and the application around it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "mirvel/telemetry.hpp"
#include "tavlore_lib/application.hpp"
#include "tavlore_lib/identity.hpp"
#include "tavlore_lib/storage.hpp"
#include "telemetry_fixture.hpp"

namespace tavlore_lib::testing {

namespace fs = std::filesystem;
namespace json = velmora::json;

using mirvel::telemetry::testing::event_name_of;
using mirvel::telemetry::testing::measurements_of;
using mirvel::telemetry::testing::properties_of;
using mirvel::telemetry::testing::set_environment;
using mirvel::test::read_file;
using mirvel::test::TempDir;

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mirvel::telemetry::testing::wait_for_flush_threads());
    setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.path() / "config").c_str(), 1);
    setenv("MIRVEL_TELEMETRY_HOST", "", 1);
    setenv("MIRVEL_TELEMETRY_KEY", mirvel::telemetry::testing::TEST_KEY, 1);
    mirvel::telemetry::init(TELEMETRY_CLIENT, TELEMETRY_VERSION);
    mirvel::telemetry::set_enabled(true);
    // What an earlier job left for the next event is taken by none of this test's.
    { const mirvel::telemetry::JobAnalysis earlier; }
    fs::create_directories(work());
  }

  void TearDown() override { EXPECT_TRUE(mirvel::telemetry::testing::wait_for_flush_threads()); }

  // A folder for the test's own files.
  fs::path work() const { return home_.path() / "work"; }
  fs::path settings_ini() const { return home_.path() / "config" / "Tavlore" / "settings.ini"; }

  // The usage events queued so far, as lines of JSON.
  std::vector<std::string> queued() const {
    return mirvel::telemetry::storage::read_lines(home_.path() / "data" / "Tavlore" /
                                                  "telemetry.jsonl");
  }
  // The names of the queued events other than the installation's first.
  std::vector<std::string> event_names() const {
    std::vector<std::string> names;
    for (const std::string& line : queued()) {
      std::string name = event_name_of(line);
      if (name != "app_installed") names.push_back(std::move(name));
    }
    return names;
  }
  // The properties of the last queued event of this name; empty when there is none.
  json::Object last_event(std::string_view name) const {
    json::Object found;
    for (const std::string& line : queued()) {
      if (event_name_of(line) == name) found = properties_of(line);
    }
    return found;
  }

  TempDir home_;
  FakeShell shell_;
  Application app_{shell_};
};

inline std::string text_of(const json::Object& object, std::string_view name) {
  const json::Value* value = object.find(name);
  const auto* text = value != nullptr ? value->get_if<std::string>() : nullptr;
  return text != nullptr ? *text : "<missing>";
}

}  // namespace tavlore_lib::testing

namespace tavlore_lib::storage {

// Shows settings in failure messages by their JSON form.
inline void PrintTo(const Settings& settings, std::ostream* out) {
  *out << settings_json(settings);
}

}  // namespace tavlore_lib::storage
