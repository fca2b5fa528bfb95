// The telemetry files: folder, identifier file, opt-out marker, queue and sending batch.

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <regex>
#include <thread>

#include "mirvel/telemetry/storage.hpp"
#include "telemetry_fixture.hpp"

namespace mirvel::telemetry::storage {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

// A fresh XDG_DATA_HOME; the previous environment comes back afterwards.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::wait_for_flush_threads());
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  fs::path dir() const { return temp_.path() / "Tavlore"; }
  fs::path file(std::string_view name) const { return dir() / name; }

  TempDir temp_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::uint64_t now_seconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

TEST_F(StorageTest, TheFolderFollowsXdgDataHomeThenHome) {
  struct Row {
    const char* name;
    std::optional<std::string> xdg;
    std::optional<std::string> home;
    std::optional<fs::path> expected;
  };
  const Row rows[] = {
      {"xdg", "/data", "/home/u", fs::path("/data/Tavlore")},
      {"no xdg", std::nullopt, "/home/u", fs::path("/home/u/.local/share/Tavlore")},
      {"empty xdg", "", "/home/u", fs::path("/home/u/.local/share/Tavlore")},
      {"relative xdg", "data", "/home/u", fs::path("/home/u/.local/share/Tavlore")},
      {"no home", std::nullopt, std::nullopt, std::nullopt},
      {"relative home", std::nullopt, "home", std::nullopt},
      {"empty home", std::nullopt, "", std::nullopt},
      {"home not utf-8", std::nullopt, "/home/\xff", std::nullopt},
      {"xdg not utf-8", "/d\xc3", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    row.xdg ? setenv("XDG_DATA_HOME", row.xdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    row.home ? setenv("HOME", row.home->c_str(), 1) : unsetenv("HOME");
    EXPECT_EQ(telemetry_dir(), row.expected) << row.name;
  }
}

TEST_F(StorageTest, WithoutAFolderNothingTouchesTheDisk) {
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  const fs::path cwd = fs::current_path();
  fs::current_path(temp_.path());
  EXPECT_TRUE(is_enabled());
  EXPECT_TRUE(append_event("{}"));
  const Identity identity = get_or_create_id();
  EXPECT_TRUE(identity.created);
  EXPECT_EQ(identity.id.size(), 36u);
  set_enabled(false);
  EXPECT_TRUE(is_enabled());
  EXPECT_TRUE(take_events().empty());
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(temp_.path()));
}

TEST_F(StorageTest, FolderAndFilesArePrivateWhateverTheUmask) {
  setenv("XDG_DATA_HOME", (temp_.path() / "a/b").c_str(), 1);
  const mode_t old_mask = ::umask(0);
  get_or_create_id();
  EXPECT_FALSE(append_event("{}"));
  set_enabled(false);
  ::umask(old_mask);
  EXPECT_EQ(mode_of(temp_.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(temp_.path() / "a/b"), 0700u);
  EXPECT_EQ(mode_of(temp_.path() / "a/b/Tavlore"), 0700u);
  EXPECT_EQ(mode_of(temp_.path() / "a/b/Tavlore/telemetry_id"), 0600u);
  EXPECT_EQ(mode_of(temp_.path() / "a/b/Tavlore/telemetry_disabled"), 0600u);
  set_enabled(true);
  ::umask(0);
  EXPECT_FALSE(append_event("{}"));
  ::umask(old_mask);
  EXPECT_EQ(mode_of(temp_.path() / "a/b/Tavlore/telemetry.jsonl"), 0600u);
}

TEST_F(StorageTest, AnIdentifierFileIsKeptOnlyWhenBothLinesAreUsable) {
  struct Row {
    std::string content;
    std::optional<std::pair<std::string, std::uint64_t>> kept;
  };
  const Row rows[] = {
      {"abc\n17", std::pair<std::string, std::uint64_t>{"abc", 17}},
      {"abc\n+17", std::pair<std::string, std::uint64_t>{"abc", 17}},
      {" \xE2\x80\x83"
       "abc def \r\n\t17 \r\nextra",
       std::pair<std::string, std::uint64_t>{"abc def", 17}},
      {"abc\n18446744073709551615", std::pair<std::string, std::uint64_t>{"abc", UINT64_MAX}},
      {"abc\n0", std::pair<std::string, std::uint64_t>{"abc", 0}},
      {"abc\n-17", std::nullopt},
      {"abc", std::nullopt},
      {"abc\n", std::nullopt},
      {"abc\n+", std::nullopt},
      {"abc\n1 7", std::nullopt},
      {"abc\n18446744073709551616", std::nullopt},
      {"abc\n0x11", std::nullopt},
      {"\n17", std::nullopt},
      {"  \n17", std::nullopt},
      {"\xff\n17", std::nullopt},
      {"", std::nullopt},
  };
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const Row& row : rows) {
    write_file(file(ID_FILE), row.content);
    const std::uint64_t before = now_seconds();
    const Identity identity = get_or_create_id();
    if (row.kept) {
      EXPECT_FALSE(identity.created) << row.content;
      EXPECT_EQ(identity.id, row.kept->first) << row.content;
      EXPECT_EQ(identity.installed_at, row.kept->second) << row.content;
      EXPECT_EQ(read_file(file(ID_FILE)), row.content);
    } else {
      EXPECT_TRUE(identity.created) << row.content;
      EXPECT_TRUE(std::regex_match(identity.id, uuid_v4)) << identity.id;
      EXPECT_GE(identity.installed_at, before) << row.content;
      EXPECT_LE(identity.installed_at, now_seconds()) << row.content;
      EXPECT_EQ(read_file(file(ID_FILE)),
                identity.id + "\n" + std::to_string(identity.installed_at));
    }
  }
}

TEST_F(StorageTest, AMissingIdentifierIsCreatedOnceAndThenKept) {
  const Identity first = get_or_create_id();
  EXPECT_TRUE(first.created);
  const Identity second = get_or_create_id();
  EXPECT_FALSE(second.created);
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(second.installed_at, first.installed_at);
  fs::remove(file(ID_FILE));
  EXPECT_NE(get_or_create_id().id, first.id);
}

TEST_F(StorageTest, TheMarkerSwitchesOffAndDeletesTheQueue) {
  EXPECT_TRUE(is_enabled());
  write_file(file(QUEUE_FILE), "a\n");
  write_file(file(SENDING_FILE), "b\n");
  set_enabled(false);
  EXPECT_FALSE(is_enabled());
  EXPECT_EQ(read_file(file(DISABLED_FILE)), "");
  EXPECT_FALSE(fs::exists(file(QUEUE_FILE)));
  EXPECT_FALSE(fs::exists(file(SENDING_FILE)));
  set_enabled(false);
  EXPECT_FALSE(is_enabled());
  set_enabled(true);
  EXPECT_TRUE(is_enabled());
  EXPECT_FALSE(fs::exists(file(DISABLED_FILE)));
  set_enabled(true);
  EXPECT_TRUE(is_enabled());
}

TEST_F(StorageTest, AppendWritesOneLineAndKeepsTheQueueWithinItsLimit) {
  EXPECT_FALSE(append_event("{\"a\":1}"));
  EXPECT_FALSE(append_event("{\"b\":2}"));
  EXPECT_EQ(read_file(file(QUEUE_FILE)), "{\"a\":1}\n{\"b\":2}\n");

  const std::string base(999'990 - 1, 'x');
  write_file(file(QUEUE_FILE), base + "\n");
  EXPECT_FALSE(append_event(std::string(10, 'y')));  // 999,990 + 11 > 1,000,000: dropped
  EXPECT_EQ(fs::file_size(file(QUEUE_FILE)), 999'990u);
  EXPECT_FALSE(append_event(std::string(9, 'z')));  // exactly 1,000,000
  EXPECT_EQ(fs::file_size(file(QUEUE_FILE)), 1'000'000u);
  EXPECT_FALSE(append_event(""));
  EXPECT_EQ(fs::file_size(file(QUEUE_FILE)), 1'000'000u);
  EXPECT_EQ(read_file(file(QUEUE_FILE)), base + "\n" + std::string(9, 'z') + "\n");
}

TEST_F(StorageTest, AppendReportsAFolderThatCannotBeMade) {
  write_file(temp_.path() / "file", "");
  setenv("XDG_DATA_HOME", (temp_.path() / "file").c_str(), 1);
  EXPECT_TRUE(append_event("{}"));
}

TEST_F(StorageTest, TakeEventsSendsAnEarlierBatchFirst) {
  write_file(file(SENDING_FILE), "old1\r\nold2\n");
  write_file(file(QUEUE_FILE), "new\n");
  EXPECT_EQ(take_events(), (std::vector<std::string>{"old1", "old2"}));
  EXPECT_EQ(read_file(file(QUEUE_FILE)), "new\n");
  mark_sent();
  EXPECT_FALSE(fs::exists(file(SENDING_FILE)));
  EXPECT_EQ(take_events(), (std::vector<std::string>{"new"}));
  EXPECT_FALSE(fs::exists(file(QUEUE_FILE)));
  EXPECT_EQ(read_file(file(SENDING_FILE)), "new\n");
}

TEST_F(StorageTest, TakeEventsTableOfFileStates) {
  struct Row {
    const char* name;
    std::optional<std::string> sending;
    std::optional<std::string> queue;
    std::vector<std::string> expected;
    bool sending_left;
    bool queue_left;
  };
  const Row rows[] = {
      {"nothing", std::nullopt, std::nullopt, {}, false, false},
      {"blank sending, queue", " \n\t\r\n\n", "q1\n  q2 \n", {"q1", "  q2 "}, true, false},
      {"empty sending, no queue", "", std::nullopt, {}, false, false},
      {"blank queue", std::nullopt, "\n \n", {}, false, false},
      {"sending not utf-8", "\xff\xfe\n", "q\n", {"q"}, true, false},
      {"last line without feed", std::nullopt, "a\nb", {"a", "b"}, true, false},
  };
  for (const Row& row : rows) {
    fs::remove_all(dir());
    if (row.sending) write_file(file(SENDING_FILE), *row.sending);
    if (row.queue) write_file(file(QUEUE_FILE), *row.queue);
    EXPECT_EQ(take_events(), row.expected) << row.name;
    EXPECT_EQ(fs::exists(file(SENDING_FILE)), row.sending_left) << row.name;
    EXPECT_EQ(fs::exists(file(QUEUE_FILE)), row.queue_left) << row.name;
  }
}

TEST_F(StorageTest, AppendsRacingWithTheMoveAreNeitherLostNorRepeated) {
  constexpr int THREADS = 8;
  constexpr int LINES = 1500;
  std::atomic<int> running = THREADS;
  std::map<std::string, int> seen;
  std::thread taker([&] {
    // Takes batches as fast as it can until the appenders are done and the queue is empty.
    for (int round = 0; round < 1'000'000; ++round) {
      const bool last = running == 0;
      for (const std::string& line : take_events()) seen[line] += 1;
      mark_sent();
      if (last) break;
    }
  });
  std::vector<std::thread> appenders;
  for (int t = 0; t < THREADS; ++t) {
    appenders.emplace_back([&, t] {
      for (int i = 0; i < LINES; ++i) {
        EXPECT_FALSE(append_event(std::to_string(t) + "-" + std::to_string(i)));
      }
      --running;
    });
  }
  for (auto& appender : appenders) appender.join();
  taker.join();
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(THREADS * LINES));
  for (const auto& [line, count] : seen) EXPECT_EQ(count, 1) << line;
}

TEST_F(StorageTest, ReadLinesOfUnreadableFilesIsEmpty) {
  EXPECT_TRUE(read_lines(temp_.path() / "missing").empty());
  EXPECT_TRUE(read_lines(temp_.path()).empty());  // a folder
  write_file(temp_.path() / "lines", "a\r\n\r\n b\r\r\n\xE2\x80\x83\nc\r");
  EXPECT_EQ(read_lines(temp_.path() / "lines"), (std::vector<std::string>{"a", " b\r", "c"}));
}

TEST_F(StorageTest, ClearBufferDeletesBothQueueFiles) {
  write_file(file(QUEUE_FILE), "a\n");
  write_file(file(SENDING_FILE), "b\n");
  write_file(file(ID_FILE), "id\n1");
  clear_buffer();
  EXPECT_FALSE(fs::exists(file(QUEUE_FILE)));
  EXPECT_FALSE(fs::exists(file(SENDING_FILE)));
  EXPECT_TRUE(fs::exists(file(ID_FILE)));
}

}  // namespace
}  // namespace mirvel::telemetry::storage
