#include "tavlore/permissions.hpp"

#include <gtest/gtest.h>

namespace tavlore::permissions {
namespace {

constexpr Caller MAIN_PAGE{"main", true};

TEST(PermissionTest, OnlyTheCommandsThePageUsesAreGranted) {
  const struct {
    const char* command;
    bool granted;
  } rows[] = {
      {"plugin:app|version", true},       {"plugin:clipboard-manager|read_text", true},
      {"plugin:dialog|message", true},    {"plugin:event|listen", true},
      {"plugin:event|unlisten", true},    {"plugin:opener|open_url", true},
      {"plugin:window|title", true},      {"plugin:clipboard-manager|write_text", false},
      {"plugin:window|set_title", false}, {"plugin:window|inner_size", false},
      {"plugin:opener|open_path", false}, {"plugin:opener|reveal_item_in_dir", false},
      {"plugin:dialog|open", false},      {"plugin:dialog|save", false},
      {"plugin:dialog|confirm", false},   {"plugin:event|emit", false},
      {"plugin:app|name", false},         {"plugin:webview|internal_toggle_devtools", false},
      {"plugin:menu|popup", false},       {"plugin:APP|version", false},
      {"plugin:app|version ", false},     {"plugin:", false},
  };
  for (const auto& row : rows) {
    std::optional<std::string> refused = refusal(row.command, MAIN_PAGE);
    if (row.granted) {
      EXPECT_FALSE(refused) << row.command;
    } else {
      EXPECT_EQ(refused, "Command " + std::string(row.command) + " not allowed by ACL");
    }
  }
  EXPECT_EQ(granted_commands().size(), 7u);
}

TEST(PermissionTest, GrantsHoldOnlyForTheMainWindowShowingTheEmbeddedPage) {
  EXPECT_EQ(refusal("plugin:app|version", {"other", true}),
            "Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(refusal("plugin:app|version", {"main", false}),
            "Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(refusal("plugin:app|version", {"", true}),
            "Command plugin:app|version not allowed by ACL");
}

TEST(PermissionTest, OwnCommandsPassOnlyFromTheEmbeddedPage) {
  EXPECT_FALSE(is_builtin("get_settings"));
  EXPECT_TRUE(is_builtin("plugin:app|version"));
  EXPECT_FALSE(refusal("get_settings", MAIN_PAGE));
  EXPECT_FALSE(refusal("no_such_command", MAIN_PAGE));  // the dispatcher rejects it as not found
  EXPECT_EQ(refusal("get_settings", {"main", false}), "Command get_settings not allowed by ACL");
}

TEST(GlobTest, StarMatchesAnyRun) {
  const struct {
    const char* pattern;
    const char* text;
    bool matches;
  } rows[] = {
      {"https://*", "https://example.com/a/b?c#d", true},
      {"https://*", "https://", true},
      {"https://*", "HTTPS://example.com", false},
      {"https://*", "http://example.com", false},
      {"https://*", " https://example.com", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "acb", false},
      {"*.md", "x.md.md", true},
      {"*", "", true},
      {"", "", true},
      {"", "x", false},
      {"a**", "a", true},
  };
  for (const auto& row : rows)
    EXPECT_EQ(glob_match(row.pattern, row.text), row.matches) << row.pattern << " " << row.text;
}

TEST(OpenerScopeTest, OnlyWebMailAndPhoneUrlsWithTheDefaultHandler) {
  const struct {
    const char* url;
    std::optional<std::string> program;
    std::optional<std::string> refused;
  } rows[] = {
      {"https://example.com", std::nullopt, std::nullopt},
      {"http://example.com/x", std::nullopt, std::nullopt},
      {"mailto:someone@example.com", std::nullopt, std::nullopt},
      {"tel:+123", std::nullopt, std::nullopt},
      {"file:///etc/passwd", std::nullopt, "Not allowed to open url file:///etc/passwd"},
      {"HTTPS://example.com", std::nullopt, "Not allowed to open url HTTPS://example.com"},
      {"javascript:alert(1)", std::nullopt, "Not allowed to open url javascript:alert(1)"},
      {"https://example.com", "firefox",
       "Not allowed to open url https://example.com with firefox"},
      {"", std::nullopt, "Not allowed to open url "},
  };
  for (const auto& row : rows)
    EXPECT_EQ(open_url_refusal(row.url, row.program), row.refused) << row.url;
}

}  // namespace
}  // namespace tavlore::permissions
