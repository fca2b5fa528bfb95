// The command dispatcher: which names it takes, how arguments are decoded and refused, where
// commands run, and the forms of their answers.

#include <stdlib.h>

#include <fstream>
#include <thread>

#include "app_fixture.hpp"
#include "tavlore_lib/errors.hpp"

namespace tavlore_lib::testing {
namespace {

using CommandsTest = AppTest;

// The text of a JSON string answer; the answer itself when it is no string.
std::string text_answer(const Reply& reply) {
  try {
    const json::Value value = json::parse(reply.json);
    if (const auto* text = value.get_if<std::string>()) return *text;
  } catch (const json::ParseError&) {
  }
  return reply.json;
}

TEST_F(CommandsTest, UnknownNamesAreLeftToTheShell) {
  for (const char* name : {"Frontend_ready", "get_settings ", "getSettings", "",
                           "plugin:app|version", "open_file_paths"}) {
    const std::shared_ptr<Call> call = shell_.invoke(app_, name);
    EXPECT_FALSE(call->dispatched) << name;
    const std::optional<Reply> reply = call->wait();
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(text_answer(*reply), "Command " + std::string(name) + " not found");
  }
}

TEST_F(CommandsTest, RefusedArgumentsNameKeyCommandAndReason) {
  struct Case {
    const char* command;
    const char* args;
    const char* reason;  // after "invalid args `<key>` for command `<command>`: "
    const char* key;
  };
  const Case cases[] = {
      {"parse_markdown", "{}", "command parse_markdown missing required key markdown", "markdown"},
      {"parse_markdown", R"({"markdown":null})", "invalid type: null, expected a string",
       "markdown"},
      {"parse_markdown", R"({"markdown":["a"]})", "invalid type: sequence, expected a string",
       "markdown"},
      {"open_file_path", R"({"path":{}})", "invalid type: map, expected a string", "path"},
      {"set_telemetry_enabled", R"({"enabled":"true"})",
       R"(invalid type: string "true", expected a boolean)", "enabled"},
      {"set_telemetry_enabled", R"({"enabled":1})", "invalid type: integer `1`, expected a boolean",
       "enabled"},
      {"track_render_failed", R"({"error":"x","inputSizeBytes":-1})",
       "invalid value: integer `-1`, expected u64", "inputSizeBytes"},
      {"track_render_failed", R"({"error":"x","inputSizeBytes":12.5})",
       "invalid type: floating point `12.5`, expected u64", "inputSizeBytes"},
      {"track_render_failed", R"({"error":"x","inputSizeBytes":"3"})",
       R"(invalid type: string "3", expected u64)", "inputSizeBytes"},
      {"track_render_failed", R"({"error":"x","stack":5})",
       "invalid type: integer `5`, expected a string", "stack"},
      {"track_render_failed", R"({"error":true})",
       "invalid type: boolean `true`, expected a string", "error"},
      {"save_markdown", R"({"suggestedName":"a"})",
       "command save_markdown missing required key astJson", "astJson"},
      {"save_markdown", R"({"astJson":"{}","suggestedName":7})",
       "invalid type: integer `7`, expected a string", "suggestedName"},
      {"save_docx", R"({"astJson":"{}","sourceDir":false})",
       "invalid type: boolean `false`, expected a string", "sourceDir"},
      {"save_settings", "{}", "command save_settings missing required key settings", "settings"},
      {"save_settings", R"({"settings":5})", "invalid type: integer `5`, expected struct Settings",
       "settings"},
      {"save_settings", R"({"settings":{}})", "missing field `wrap_paragraphs`", "settings"},
      {"save_settings", R"({"settings":["a","b","c","d","e","f"]})",
       "invalid length 6, expected struct Settings with 7 elements", "settings"},
      {"save_settings", R"({"settings":["a","b","c","d","e","f","g","h"]})",
       "invalid length 8, expected fewer elements in array", "settings"},
      {"save_settings", R"({"settings":["a","b","c","d","e","f",7]})",
       "invalid type: integer `7`, expected a string", "settings"},
  };
  for (const Case& c : cases) {
    const Reply reply = shell_.call(app_, c.command, c.args);
    EXPECT_FALSE(reply.ok) << c.command << " " << c.args;
    EXPECT_EQ(text_answer(reply), "invalid args `" + std::string(c.key) + "` for command `" +
                                      c.command + "`: " + c.reason)
        << c.args;
  }
  // None of the refused calls did its work.
  EXPECT_TRUE(mirvel::telemetry::is_enabled());
  EXPECT_FALSE(fs::exists(settings_ini()));
  EXPECT_TRUE(shell_.dialogs().empty());
  EXPECT_TRUE(event_names().empty());
}

TEST_F(CommandsTest, BytesPayloadIsRefusedForCommandsWithArguments) {
  const std::optional<Reply> refused = shell_.invoke(app_, "parse_markdown", "", true)->wait();
  ASSERT_TRUE(refused);
  EXPECT_EQ(text_answer(*refused),
            "invalid args `markdown` for command `parse_markdown`: command parse_markdown "
            "expected a value for key markdown but the IPC call used a bytes payload");
  // A command without arguments does not look at the payload.
  const std::optional<Reply> settings = shell_.invoke(app_, "get_settings", "", true)->wait();
  ASSERT_TRUE(settings);
  EXPECT_TRUE(settings->ok);
}

TEST_F(CommandsTest, HostileArgumentTextsEndInARefusal) {
  // Nesting past the JSON reader's limit.
  const std::string deep = R"({"markdown":)" + std::string(200, '[') + std::string(200, ']') + "}";
  const Reply nested = shell_.call(app_, "parse_markdown", deep);
  EXPECT_FALSE(nested.ok);
  EXPECT_TRUE(text_answer(nested).starts_with(
      "invalid args `markdown` for command `parse_markdown`: Error("));
  // A huge value of the wrong type is named in a short text.
  const std::string huge = R"({"enabled":")" + std::string(4 << 20, 'x') + R"("})";
  const Reply big = shell_.call(app_, "set_telemetry_enabled", huge);
  EXPECT_FALSE(big.ok);
  EXPECT_LT(big.json.size(), 300u);
  EXPECT_TRUE(text_answer(big).ends_with("…, expected a boolean"));
  // Not JSON at all.
  EXPECT_FALSE(shell_.call(app_, "open_file_path", "{path:").ok);
}

TEST_F(CommandsTest, ExtraMembersAndNullOptionalsAreIgnored) {
  EXPECT_TRUE(shell_
                  .call(app_, "track_render_failed",
                        R"({"error":"e","stack":null,"inputSizeBytes":null,"other":[1]})")
                  .ok);
  const json::Object properties = last_event("preview_render_failed");
  EXPECT_EQ(text_of(properties, "error"), "e");
  EXPECT_EQ(text_of(properties, "error_stack"), "null");
}

TEST_F(CommandsTest, InlineCommandsAnswerOnTheCallingThreadTasksOnAnother) {
  const Reply inline_reply = shell_.call(app_, "get_telemetry_enabled");
  EXPECT_EQ(inline_reply.thread, std::this_thread::get_id());
  EXPECT_EQ(inline_reply.json, "true");

  std::ofstream(work() / "a.md") << "# A\n";
  const std::shared_ptr<Call> task =
      shell_.invoke(app_, "open_file_path", R"({"path":")" + (work() / "a.md").string() + "\"}");
  EXPECT_TRUE(task->dispatched);
  const std::optional<Reply> task_reply = task->wait();
  ASSERT_TRUE(task_reply);
  EXPECT_TRUE(task_reply->ok);
  EXPECT_NE(task_reply->thread, std::this_thread::get_id());
  EXPECT_EQ(task->answers().size(), 1u);
}

TEST_F(CommandsTest, AnswerFormsKeepTheirMemberOrder) {
  std::ofstream(work() / "a.md") << "Hello\n";
  const Reply opened =
      shell_.call(app_, "open_file_path", R"({"path":")" + (work() / "a.md").string() + "\"}");
  ASSERT_TRUE(opened.ok) << opened.json;
  EXPECT_TRUE(opened.json.starts_with(R"({"ast_json":"{)")) << opened.json;
  const std::size_t name = opened.json.find(R"(","file_name":"a.md","file_path":")");
  EXPECT_NE(name, std::string::npos) << opened.json;

  set_environment("TAVLORE_FORCE_ERROR", "");
  const Reply failed = shell_.call(app_, "parse_markdown", R"({"markdown":"x"})");
  set_environment("TAVLORE_FORCE_ERROR", nullptr);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.json, R"({"category":"unknown","message":")" + support_hint() + "\"}");

  const Reply parsed = shell_.call(app_, "parse_markdown", R"({"markdown":"x"})");
  EXPECT_TRUE(parsed.ok);
  EXPECT_TRUE(json::parse(parsed.json).get_if<std::string>() != nullptr) << parsed.json;

  EXPECT_EQ(shell_.call(app_, "set_telemetry_enabled", R"({"enabled":true})").json, "null");
  EXPECT_EQ(shell_.call(app_, "open_file").json, "null");  // the fake's dialog is cancelled
}

TEST_F(CommandsTest, GetSettingsAnswersTheDefaultsOnAFirstRun) {
  const Reply reply = shell_.call(app_, "get_settings");
  EXPECT_TRUE(reply.ok);
  EXPECT_EQ(reply.json,
            R"({"wrap_paragraphs":"Disabled","lists_style":"Tight","indent_style":"Standard",)"
            R"("code_blocks_style":"Backticks","preserve_html":"Disabled","media_path":"media",)"
            R"("citation_style":""})");
}

}  // namespace
}  // namespace tavlore_lib::testing
