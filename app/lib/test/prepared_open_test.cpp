// The document named on the command line starts converting at set-up, and the page's first open
// of it takes that open over: the same runs and answer as an open of its own, one usage event, and
// a fresh open whenever the page asks for something else.

#include "tavlore_lib/prepared_open.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "documents_fixture.hpp"

namespace tavlore_lib::testing {
namespace {

// ---- the hand-over itself ----

// What a taker was handed, as a page would be: in order, from the converting thread.
struct Received {
  std::mutex lock;
  std::vector<std::string> runs;
  BlockRuns sink() {
    return [this](std::string run) {
      std::lock_guard guard(lock);
      runs.push_back(std::move(run));
    };
  }
  std::size_t count() {
    std::lock_guard guard(lock);
    return runs.size();
  }
};

OpenResult result_named(std::string name) {
  return OpenResult{.ast_json = "{}", .file_name = std::move(name), .file_path = "/x"};
}

TEST(PreparedOpenHandOver, KeptRunsComeFirstThenTheLaterOnesThenTheOutcome) {
  PreparedOpen open("/x", {});
  open.add_run("[1]");
  open.add_run("[2]");
  Received received;
  std::thread page([&] {
    const Expected<OpenResult> outcome = open.take(received.sink());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->file_name, "x.md");
  });
  // The kept runs are handed on as the take begins; a run converted after that follows them.
  while (received.count() < 2) std::this_thread::yield();
  open.add_run("[3]");
  open.finish(result_named("x.md"));
  page.join();
  EXPECT_EQ(received.runs, (std::vector<std::string>{"[1]", "[2]", "[3]"}));
}

TEST(PreparedOpenHandOver, ATakerWithoutRunsGetsOnlyTheOutcome) {
  PreparedOpen open("/x", {});
  open.add_run("[1]");
  std::thread converting([&] {
    open.add_run("[2]");
    open.finish(MirvelError::user_error("Unsupported file type: txt"));
  });
  const Expected<OpenResult> outcome = open.take({});
  converting.join();
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().user_message, "Unsupported file type: txt");
}

TEST(PreparedOpenHandOver, ServesOnlyItsPathUnderItsSettings) {
  storage::Settings changed;
  changed.preserve_html = "Enabled";
  const PreparedOpen open("doc.md", {});
  EXPECT_TRUE(open.serves("doc.md", {}));
  EXPECT_FALSE(open.serves("./doc.md", {}));
  EXPECT_FALSE(open.serves("doc.md", changed));
}

// ---- through the application ----

class PreparedOpenTest : public DocumentsTest {
 protected:
  // The set-up hook with the document on the command line.
  void start_with(const fs::path& path) {
    app_.set_up({"tavlore", path.string()}, [] {});
  }

  // Waits until `count` events of this name are queued; false when they did not come within a
  // minute, which only a broken open lets happen.
  bool wait_for(std::string_view name, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      if (events_named(name) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  std::size_t events_named(std::string_view name) {
    const std::vector<std::string> names = event_names();
    return std::count(names.begin(), names.end(), name);
  }

  // The blocks texts of the "document-blocks" events of a stream, in order.
  std::vector<std::string> runs_of(std::uint64_t stream) {
    std::vector<std::string> runs;
    for (const EmittedEvent& event : shell_.events()) {
      if (event.name != "document-blocks") continue;
      const json::Value value = json::parse(event.payload);
      const json::Object& payload = *value.get_if<json::Object>();
      if (*payload.find("stream")->get_if<std::uint64_t>() != stream) continue;
      EXPECT_EQ(*payload.find("run")->get_if<std::uint64_t>(), runs.size());
      runs.push_back(text_of(payload, "blocks"));
    }
    return runs;
  }

  // The answer's members but the number the application holds the document under, which every
  // open takes anew.
  static json::Object without_number(json::Object answer) {
    json::Object kept;
    for (const json::Member& member : answer) {
      if (member.name != "document") kept.set(member.name, member.value);
    }
    return kept;
  }

  fs::path long_document() {
    write("doc/pic.png", picture_);
    std::string markdown = "![A picture](pic.png)\n\n<b>raw</b>\n\n";
    for (int i = 1; i < 700; ++i) markdown += "Paragraph " + std::to_string(i) + ".\n\n";
    return write("doc/long.md", markdown);
  }

  // The page's first open of the command line's document, streamed, against a later open of its
  // own: the same answer and runs, and only the open it took over recorded for it.
  void expect_taken_over(bool ended_first) {
    const fs::path path = long_document();
    start_with(path);
    if (ended_first) {
      ASSERT_TRUE(wait_for("markdown_opened", 1));
    }
    const Reply taken = open_streamed(path, 1);
    EXPECT_EQ(events_named("markdown_opened"), 1u);
    const Reply own = open_streamed(path, 2);
    EXPECT_EQ(events_named("markdown_opened"), 2u);

    json::Object expected = without_number(opened(own));
    expected.set("stream", json::Value(std::uint64_t{1}));
    EXPECT_EQ(without_number(opened(taken)), expected);
    EXPECT_EQ(runs_of(1).size(), 3u);
    EXPECT_EQ(runs_of(1), runs_of(2));
  }
};

TEST_F(PreparedOpenTest, ThePagesOpenTakesOverAnEndedOpen) {
  expect_taken_over(true);
}

// Taken at once, while the open may still be converting: runs then follow as they come.
TEST_F(PreparedOpenTest, ThePagesOpenTakesOverAnOpenUnderWay) {
  expect_taken_over(false);
}

TEST_F(PreparedOpenTest, AnOpenOfAnotherPathOpensAfreshAndEndsThePreparedOne) {
  const fs::path path = long_document();
  const fs::path other = write("doc/other.md", "# Other\n");
  start_with(path);
  ASSERT_TRUE(wait_for("markdown_opened", 1));
  EXPECT_EQ(words_of(text_of(opened(open_path(other)), "ast_json")),
            (std::vector<std::string>{"Other"}));
  EXPECT_EQ(events_named("markdown_opened"), 2u);
  // The command line's document, asked for after that, is converted again.
  EXPECT_FALSE(open_streamed(path, 5).json.empty());
  EXPECT_EQ(events_named("markdown_opened"), 3u);
  EXPECT_EQ(runs_of(5).size(), 3u);
}

TEST_F(PreparedOpenTest, SettingsChangedBeforeThePageAsksOpenAfresh) {
  const fs::path path = long_document();
  start_with(path);
  ASSERT_TRUE(wait_for("markdown_opened", 1));
  storage::Settings settings;
  settings.preserve_html = "Enabled";
  ASSERT_TRUE(save_settings(settings));
  const std::string ast_json = text_of(opened(open_path(path)), "ast_json");
  EXPECT_NE(ast_json.find(R"(["html","<b>"])"), std::string::npos);
  EXPECT_EQ(events_named("markdown_opened"), 2u);
}

TEST_F(PreparedOpenTest, AFailedOpenAnswersAsAnOpenOfItsOwn) {
  const fs::path missing = work() / "doc" / "missing.md";
  start_with(missing);
  ASSERT_TRUE(wait_for("markdown_open_failed", 1));
  const Reply taken = open_streamed(missing, 1);
  const Reply own = open_streamed(missing, 2);
  EXPECT_FALSE(taken.ok);
  EXPECT_EQ(taken.json, own.json);
  EXPECT_EQ(events_named("markdown_open_failed"), 2u);
}

}  // namespace
}  // namespace tavlore_lib::testing
