// The pending-file queue: paths wait until the page is ready, then arrive as "open-file" events.

#include "tavlore_lib/pending_files.hpp"

#include <thread>

#include "app_fixture.hpp"

namespace tavlore_lib::testing {
namespace {

std::vector<EmittedEvent> open_files(std::initializer_list<const char*> paths) {
  std::vector<EmittedEvent> events;
  for (const char* path : paths) events.push_back({"open-file", "\"" + std::string(path) + "\""});
  return events;
}

TEST(PendingFiles, QueuedPathsArriveInOrderWhenThePageIsReady) {
  FakeShell shell;
  PendingFiles state;
  push_or_emit(state, shell, "/a.md");
  push_or_emit(state, shell, "/b.docx");
  push_or_emit(state, shell, "/a.md");
  EXPECT_TRUE(shell.events().empty());
  frontend_ready(shell, state);
  EXPECT_EQ(shell.events(), open_files({"/a.md", "/b.docx", "/a.md"}));
}

TEST(PendingFiles, AfterReadyPathsPassAtOnceAndReadyEmitsNothingMore) {
  FakeShell shell;
  PendingFiles state;
  frontend_ready(shell, state);  // an empty queue still releases it
  EXPECT_TRUE(shell.events().empty());
  push_or_emit(state, shell, "/c.md");
  EXPECT_EQ(shell.events(), open_files({"/c.md"}));
  frontend_ready(shell, state);  // a reloaded page
  push_or_emit(state, shell, "/d.md");
  EXPECT_EQ(shell.events(), open_files({"/c.md", "/d.md"}));
}

TEST(PendingFiles, FailedEmitIsNotQueuedAgain) {
  FakeShell shell;
  PendingFiles state;
  push_or_emit(state, shell, "/a.md");
  shell.fail_emits(true);
  frontend_ready(shell, state);
  shell.fail_emits(false);
  frontend_ready(shell, state);
  EXPECT_EQ(shell.events(), open_files({"/a.md"}));
}

TEST(PendingFiles, NoPathIsLostAcrossTheChangeOfState) {
  FakeShell shell;
  PendingFiles state;
  constexpr int PATHS = 2000;
  std::thread pusher([&] {
    for (int i = 0; i < PATHS; ++i) push_or_emit(state, shell, "/" + std::to_string(i));
  });
  frontend_ready(shell, state);
  pusher.join();
  EXPECT_EQ(shell.events().size(), static_cast<std::size_t>(PATHS));
}

TEST_F(AppTest, FrontendReadyCommandEmitsDuringItsOwnHandling) {
  push_or_emit(app_.pending_files(), shell_, "/x.md");
  const Reply reply = shell_.call(app_, "frontend_ready", R"({"extra":1})");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json, "null");
  EXPECT_EQ(reply.thread, std::this_thread::get_id());
  EXPECT_EQ(shell_.events(), open_files({"/x.md"}));
}

}  // namespace
}  // namespace tavlore_lib::testing
