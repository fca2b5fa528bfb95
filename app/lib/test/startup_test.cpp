// Start-up and exit: the set-up hook's telemetry and command-line document, open requests of the
// system, the exit sequence, and turning file URLs into local paths.

#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "app_fixture.hpp"

namespace tavlore_lib::testing {
namespace {

// Drives an application through start-up, open requests and exit against a fake shell, then checks
// which usage events were recorded and which paths the page got. Paths from the command line or
// the system wait until the page calls "frontend_ready", so a test first acts and then collects
// them with delivered(). Usage events are read through event_names(), apart from the events the
// shell emits to the page. The file URL cases need no application and run without the fixture.
class StartupTest : public AppTest {
 protected:
  // Runs the set-up hook from the test's folder (relative paths are taken from there).
  void set_up(const std::vector<std::string>& args) {
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    const fs::path before = fs::current_path();
    fs::current_path(work());
    app_.set_up(args, [] {});
    fs::current_path(before);
  }

  void make_file(const std::string& name) { std::ofstream(work() / name) << "# x\n"; }

  // The paths the page receives once it is ready.
  std::vector<std::string> delivered() {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // one.
    EXPECT_TRUE(shell_.call(app_, "frontend_ready").ok);
    std::vector<std::string> paths;
    for (const EmittedEvent& event : shell_.events()) {
      // Other events fail here, so the helper suits only tests in which the shell emits nothing
      // but open requests.
      EXPECT_EQ(event.name, "open-file");
      const json::Value payload = json::parse(event.payload);
      const auto* path = payload.get_if<std::string>();
      paths.push_back(path != nullptr ? *path : "<not a string>");
    }
    return paths;
  }
};

TEST_F(StartupTest, LaunchEventCarriesSixSettings) {
  // The store has to exist before the hook runs, since the launch event takes its values from it;
  // keys left out here show up as defaults.
  fs::create_directories(settings_ini().parent_path());
  std::ofstream(settings_ini()) << "[" << APP_IDENTIFIER << "]\nTavloreListsStyle=Loose\n"
                                << "TavloreMediaPath=pictures\n";
  set_up({"tavlore"});
  ASSERT_EQ(event_names(), std::vector<std::string>{"app_launched"});
  const json::Object properties = last_event("app_launched");
  EXPECT_EQ(text_of(properties, "s_wrap_paragraphs"), "Disabled");
  EXPECT_EQ(text_of(properties, "s_lists_style"), "Loose");
  EXPECT_EQ(text_of(properties, "s_indent_style"), "Standard");
  EXPECT_EQ(text_of(properties, "s_code_blocks_style"), "Backticks");
  EXPECT_EQ(text_of(properties, "s_preserve_html"), "Disabled");
  EXPECT_EQ(text_of(properties, "s_citation_style"), "");
  // The store does hold a media path, so its absence here means that it is withheld, not that it
  // was unset.
  EXPECT_EQ(properties.find("s_media_path"), nullptr);
  EXPECT_EQ(text_of(properties, "client"), "desktop");
}

TEST_F(StartupTest, CommandLineDocumentRule) {
  make_file("a.md");
  make_file("b.md");
  fs::create_directories(work() / "folder");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> delivered;
  };
  const std::vector<Case> cases = {
      {{"tavlore"}, {}},
      {{"tavlore", "a.md"}, {"a.md"}},  // a relative path stays relative
      {{"tavlore", "a.md", "b.md"}, {"a.md"}},
      {{"tavlore", "-x", "a.md"}, {}},
      {{"tavlore", "-"}, {}},
      {{"tavlore", "folder"}, {"folder"}},
      {{"tavlore", "missing.md"}, {"missing.md"}},  // its open says it is missing
      {{"tavlore", "folder/missing/deeper.md"}, {"folder/missing/deeper.md"}},
      {{"tavlore", ""}, {}},
  };
  for (const Case& c : cases) {
    // Each case gets its own shell and application, so a path queued by one cannot turn up in the
    // next.
    FakeShell shell;
    Application app(shell);
    const fs::path before = fs::current_path();
    fs::current_path(work());
    app.set_up(c.args, [] {});
    fs::current_path(before);
    EXPECT_TRUE(shell.events().empty());
    ASSERT_TRUE(shell.call(app, "frontend_ready").ok);
    std::vector<std::string> paths;
    for (const EmittedEvent& event : shell.events()) paths.push_back(event.payload);
    std::vector<std::string> expected;
    // Payloads are compared as raw JSON strings; plain quotes are enough because no path here
    // needs escaping.
    for (const std::string& path : c.delivered) expected.push_back("\"" + path + "\"");
    EXPECT_EQ(paths, expected) << c.args.back();
  }
}

TEST_F(StartupTest, MenuFailureEndsTheHookBeforeQueueing) {
  make_file("a.md");
  // The folder is changed by hand because set_up() of the fixture passes a menu callback that
  // cannot fail. EXPECT_THROW catches the exception, so the restore below still runs.
  const fs::path before = fs::current_path();
  fs::current_path(work());
  EXPECT_THROW(app_.set_up({"tavlore", "a.md"}, [] { throw std::runtime_error("no menu"); }),
               std::runtime_error);
  fs::current_path(before);
  // The launch is recorded before the menu is built and the document is queued after it, so a
  // failing menu leaves the event but no path.
  EXPECT_EQ(event_names(), std::vector<std::string>{"app_launched"});
  EXPECT_EQ(delivered(), std::vector<std::string>{});
}

TEST_F(StartupTest, OpenRequestsQueueLocalFileUrlsInOrder) {
  // Two of the five survive, in their order: "%20" becomes a space and "localhost" counts as
  // local, while the web address, the other host and the plain text are dropped.
  app_.open_requested({"file:///tmp/a%20b.md", "https://example.com/x.md", "file://other/c.md",
                       "file://localhost/home/d.docx", "not a url"});
  EXPECT_TRUE(shell_.events().empty());
  EXPECT_EQ(delivered(), (std::vector<std::string>{"/tmp/a b.md", "/home/d.docx"}));
}

TEST_F(StartupTest, ExitRecordsTheStopOnce) {
  app_.set_up({"tavlore"}, [] {});
  app_.exit();
  app_.exit();
  EXPECT_EQ(event_names(), (std::vector<std::string>{"app_launched", "app_stopped"}));
}

TEST_F(StartupTest, NothingIsRecordedWithUsageDataOff) {
  mirvel::telemetry::set_enabled(false);
  app_.set_up({"tavlore"}, [] {});
  app_.exit();
  EXPECT_TRUE(queued().empty());
}

TEST(FileUrl, ToLocalPath) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  // The byte from "%FF" is not valid UTF-8 and becomes U+FFFD (EF BF BD), while a "%" without two
  // hex digits after it, as in "100%.md", stays as it is.
  const Case cases[] = {
      {"file:///home/me/notes.md", "/home/me/notes.md"},
      {"file:///home/me/two%20words.md", "/home/me/two words.md"},
      {"file://localhost/home/me/a.md", "/home/me/a.md"},
      {"file://LOCALHOST/a.md", "/a.md"},
      {"file://server/share/a.md", std::nullopt},
      {"file:/home/me/a.md", "/home/me/a.md"},
      {"file:///a/./b/../c.md", "/a/c.md"},
      {"file:///a.md?query#fragment", "/a.md"},
      {"file:///caf%C3%A9.md", "/café.md"},
      {"file:///bad%FF.md", "/bad\xEF\xBF\xBD.md"},
      {"file:///100%.md", "/100%.md"},
      {"file://", "/"},
      {"x-scheme:///a.md", "/a.md"},  // the scheme is not examined
      {"mailto:someone@example.com", std::nullopt},
      {"/plain/path.md", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(file_url_to_path(c.url), c.path) << c.url;
}

}  // namespace
}  // namespace tavlore_lib::testing
