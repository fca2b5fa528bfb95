// The settings store: defaults, the trimming and missing-value rules, writes in field order with
// partial writes on failure, the key file's form and privacy, and "settings_changed".

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "app_fixture.hpp"
#include "tavlore_lib/storage.hpp"

namespace tavlore_lib::testing {
namespace {

using SettingsTest = AppTest;

constexpr const char* ALL_SET =
    R"({"settings":{"wrap_paragraphs":"Enabled","lists_style":"Loose","indent_style":"Compact",)"
    R"("code_blocks_style":"Tildes","preserve_html":"Enabled","media_path":"pics",)"
    R"("citation_style":"apa","theme":"dark"}})";

TEST_F(SettingsTest, SavedSettingsReadBackInFieldOrder) {
  const Reply saved = shell_.call(app_, "save_settings", ALL_SET);
  EXPECT_TRUE(saved.ok) << saved.json;
  EXPECT_EQ(saved.json, "null");
  EXPECT_EQ(shell_.call(app_, "get_settings").json,
            R"({"wrap_paragraphs":"Enabled","lists_style":"Loose","indent_style":"Compact",)"
            R"("code_blocks_style":"Tildes","preserve_html":"Enabled","media_path":"pics",)"
            R"("citation_style":"apa"})");
  EXPECT_EQ(event_names(), std::vector<std::string>{"settings_changed"});
  EXPECT_EQ(read_file(settings_ini()).find("theme"), std::string::npos);
}

TEST_F(SettingsTest, ArrayFormSavesLikeTheObject) {
  ASSERT_TRUE(
      shell_
          .call(app_, "save_settings",
                R"({"settings":["Enabled","Loose","Compact","Tildes","Enabled","pics","apa"]})")
          .ok);
  storage::Settings expected{"Enabled", "Loose", "Compact", "Tildes", "Enabled", "pics", "apa"};
  EXPECT_EQ(storage::get_settings(), expected);
}

TEST_F(SettingsTest, StoredValuesAndWhatTheyReadAs) {
  struct Case {
    const char* key;
    std::string saved;
    std::string read;
  };
  const std::vector<Case> cases = {
      {"media_path", "", "media"},  // empty reads as missing: the default
      {"wrap_paragraphs", "", "Disabled"},
      {"citation_style", "", ""},
      {"lists_style", "  Loose \t", "Loose"},  // trimmed
      {"lists_style", "tight", "tight"},       // stored unchanged, whatever it means
      {"media_path", "-x", "-x"},
      {"media_path", "a\nb", "a\nb"},
      {"citation_style", "\u00A0chicago\u2003", "chicago"},  // Unicode white space
      {"indent_style", "\u3000", "Standard"},
      {"code_blocks_style", "a=b;[c]#d", "a=b;[c]#d"},
  };
  for (const Case& c : cases) {
    storage::Settings settings;
    std::string storage::Settings::*member = nullptr;
    for (const storage::Field& field : storage::FIELDS) {
      if (field.name == c.key) member = field.member;
    }
    ASSERT_NE(member, nullptr) << c.key;
    settings.*member = c.saved;
    ASSERT_TRUE(save_settings(settings)) << c.key;
    EXPECT_EQ(storage::get_settings().*member, c.read) << c.key << " saved as " << c.saved;
  }
}

TEST_F(SettingsTest, ValuesWrittenByOtherMeans) {
  fs::create_directories(settings_ini().parent_path());
  std::ofstream(settings_ini())
      << "# kept\n[" << APP_IDENTIFIER << "]\n"
      << "TavloreListsStyle=12\nTavloreMediaPath=true\n"
      << "TavloreIndentStyle=caf\xE9\n[other]\nTavloreWrapParagraphs=Enabled\n";
  const storage::Settings settings = storage::get_settings();
  EXPECT_EQ(settings.lists_style, "12");
  EXPECT_EQ(settings.media_path, "true");
  EXPECT_EQ(settings.indent_style, "caf\uFFFD");
  EXPECT_EQ(settings.wrap_paragraphs, "Disabled");  // another group
  ASSERT_TRUE(save_settings(settings));
  EXPECT_NE(read_file(settings_ini()).find("# kept"), std::string::npos);
  EXPECT_NE(read_file(settings_ini()).find("[other]"), std::string::npos);
}

TEST_F(SettingsTest, DamagedStoreReadsAsDefaults) {
  fs::create_directories(settings_ini().parent_path());
  std::ofstream(settings_ini()) << "\x01\x02 not a key file [[[\n";
  EXPECT_EQ(storage::get_settings(), storage::Settings());
  fs::remove(settings_ini());
  fs::create_directories(settings_ini());  // a folder in the file's place
  EXPECT_EQ(storage::get_settings(), storage::Settings());
}

TEST_F(SettingsTest, StoreIsPrivateAndWrittenWhole) {
  ASSERT_TRUE(save_settings(storage::Settings()));
  struct stat info {};
  ASSERT_EQ(::stat(settings_ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(settings_ini().parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // An existing file with wider permissions is narrowed.
  ::chmod(settings_ini().c_str(), 0644);
  ASSERT_TRUE(save_settings(storage::Settings()));
  ASSERT_EQ(::stat(settings_ini().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(settings_ini().parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(SettingsTest, WithoutAConfigurationFolderSavingFailsAndReadingGivesDefaults) {
  set_environment("XDG_CONFIG_HOME", nullptr);
  const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
  set_environment("HOME", "relative/home");
  EXPECT_EQ(storage::settings_file(), std::nullopt);
  EXPECT_EQ(storage::get_settings(), storage::Settings());
  const Reply reply = shell_.call(app_, "save_settings", ALL_SET);
  set_environment("HOME", home.c_str());
  EXPECT_FALSE(reply.ok);
  EXPECT_TRUE(
      json::parse(reply.json).get_if<std::string>()->starts_with("Failed to write preference: "));
  EXPECT_TRUE(event_names().empty());
}

TEST_F(SettingsTest, DefaultFolderIsUnderHome) {
  set_environment("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(storage::settings_file(),
            fs::path(getenv("HOME")) / ".config" / "Tavlore" / "settings.ini");
  set_environment("XDG_CONFIG_HOME", (home_.path() / "config").c_str());
}

TEST_F(SettingsTest, FailedWriteIsClassifiedAndLeavesNoEvent) {
  fs::create_directories(settings_ini().parent_path());
  std::ofstream(settings_ini().parent_path() / "blocker") << "";
  // The store's folder is a file: every write fails, with the error's kind in the text.
  set_environment("XDG_CONFIG_HOME", (settings_ini().parent_path() / "blocker").c_str());
  const Expected<void> saved = save_settings(storage::Settings());
  ASSERT_FALSE(saved);
  const std::string& failure = saved.error().message;
  EXPECT_TRUE(failure.starts_with("Failed to write preference: ")) << failure;
  EXPECT_NE(failure.find("(kind: NotADirectory)"), std::string::npos) << failure;
  EXPECT_TRUE(event_names().empty());
}

// Saves with the process's file size limited (in a child process of the test), and reads back;
// the read is the defaults when the save did not fail with the limit's error.
storage::Settings save_under_size_limit(const storage::Settings& settings, rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
  const Expected<void> saved = save_settings(settings);
  if (saved || saved.error().message.find("(kind: FileTooLarge)") == std::string::npos) return {};
  return storage::get_settings();
}

// The store's size after each write grows, so a file-size limit between the second and third
// write makes the third one fail: the first two keys keep their new values, the rest stay.
TEST_F(SettingsTest, WritesStopAtTheFirstFailure) {
  const storage::Settings changed{"Enabled", "Loose", "Compact", "Tildes",
                                  "Enabled", "pics",  "apa"};
  storage::Settings two = storage::Settings();
  two.wrap_paragraphs = changed.wrap_paragraphs;
  two.lists_style = changed.lists_style;
  ASSERT_TRUE(storage::write_macos_default("TavloreWrapParagraphs", "Enabled"));
  ASSERT_TRUE(storage::write_macos_default("TavloreListsStyle", "Loose"));
  const std::uintmax_t after_two = fs::file_size(settings_ini());
  fs::remove(settings_ini());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(save_under_size_limit(changed, after_two + 5) == two ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavlore_lib::testing
