// The command dispatcher: which names it takes, where commands run, and the answer forms.

#include <thread>

#include "app_fixture.hpp"

namespace tavlore_lib::testing {
namespace {

using CommandsTest = AppTest;

TEST_F(CommandsTest, UnknownNamesAreLeftToTheShell) {
  for (const char* name : {"Frontend_ready", "get_settings ", "getSettings", "", "plugin:app|version",
                           "open_file_paths"}) {
    const std::shared_ptr<Call> call = shell_.invoke(app_, name);
    EXPECT_FALSE(call->dispatched) << name;
    const std::optional<Reply> reply = call->wait();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(reply->json, "\"Command " + std::string(name) + " not found\"");
  }
}

TEST_F(CommandsTest, GetSettingsAnswersTheDefaultsOnAFirstRun) {
  const Reply reply = shell_.call(app_, "get_settings");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json,
            R"({"wrap_paragraphs":"Disabled","lists_style":"Tight","indent_style":"Standard",)"
            R"("code_blocks_style":"Backticks","preserve_html":"Disabled","media_path":"media",)"
            R"("citation_style":""})");
  EXPECT_EQ(reply.thread, std::this_thread::get_id());
}

TEST_F(CommandsTest, EveryCallIsAnsweredOnce) {
  const std::shared_ptr<Call> call = shell_.invoke(app_, "get_settings", "", true);
  ASSERT_TRUE(call->wait());
  EXPECT_EQ(call->answers().size(), 1u);
}

}  // namespace
}  // namespace tavlore_lib::testing
