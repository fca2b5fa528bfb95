#include "tavlore_lib/commands.hpp"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mirvel/telemetry.hpp"
#include "tavlore_lib/args.hpp"
#include "tavlore_lib/diagnostics.hpp"
#include "tavlore_lib/opening.hpp"
#include "tavlore_lib/pasting.hpp"
#include "tavlore_lib/pending_files.hpp"
#include "tavlore_lib/saving.hpp"
#include "tavlore_lib/storage.hpp"
#include "velmora/json.hpp"

namespace tavlore_lib {

namespace json = velmora::json;

namespace {

// One answer: success or failure, with its JSON text.
struct Answer {
  bool ok = true;
  std::string json = "null";
};

Answer succeed(std::string json) {
  return {true, std::move(json)};
}

using Handler = Answer (*)(Application& app, const args::Arguments& args);

enum class Runs { Inline, Task };

struct Command {
  std::string_view name;
  Runs runs;
  Handler handler;
};

// The page's form of a document command's outcome.
template <typename T, typename Write>
Answer answer_outcome(const Expected<T>& outcome, Write write) {
  if (!outcome) return {false, outcome.error().to_json()};
  return succeed(write(*outcome));
}

// The answer of a failure the page shows as a bare text.
Answer fail_with_text(const MirvelError& error) {
  return {false, json::write_compact(json::Value(error.message))};
}

std::string optional_text_json(const std::optional<std::string>& text) {
  return json::write_compact(text ? json::Value(*text) : json::Value());
}

// An open that the page numbers with "stream" hands the document's blocks to the page in runs,
// each as the event "document-blocks", {"stream":…,"run":…,"blocks":…}, the run's JSON text in
// a string, until a later open of the page starts streaming; its answer then carries everything
// but the blocks. An open without the number answers with the whole document.
class Streamed {
 public:
  Streamed(Application& app, std::optional<std::uint64_t> stream)
      : app_(app), stream_(stream), sent_(std::make_shared<std::uint64_t>(0)) {
    if (stream_) app_.begin_stream(*stream_);
  }

  BlockRuns runs() const {
    if (!stream_) return {};
    return [&app = app_, stream = *stream_, sent = sent_](std::string blocks_json) {
      if (!app.is_latest_stream(stream)) return;
      std::string payload = "{\"stream\":" + std::to_string(stream) +
                            ",\"run\":" + std::to_string((*sent)++) + ",\"blocks\":";
      json::append_string(payload, blocks_json);
      app.shell().emit("document-blocks", payload + "}");
    };
  }

  std::string answer(const OpenResult& result) const {
    return stream_ ? result.to_streamed_json(*stream_, *sent_) : result.to_json();
  }

 private:
  Application& app_;
  std::optional<std::uint64_t> stream_;
  std::shared_ptr<std::uint64_t> sent_;
};

Answer open_file_command(Application& app, const args::Arguments& arguments) {
  const Streamed streamed(app, arguments.optional_u64("stream"));
  return answer_outcome(open_file(app, streamed.runs()),
                        [&streamed](const std::optional<OpenResult>& result) {
                          return result ? streamed.answer(*result) : std::string("null");
                        });
}

Answer open_file_path_command(Application& app, const args::Arguments& arguments) {
  const std::string path = arguments.required_string("path");
  const Streamed streamed(app, arguments.optional_u64("stream"));
  return answer_outcome(open_file_path(app, path, streamed.runs()),
                        [&streamed](const OpenResult& result) { return streamed.answer(result); });
}

Answer parse_markdown_command(Application&, const args::Arguments& arguments) {
  const std::string markdown = arguments.required_string("markdown");
  return answer_outcome(parse_markdown(markdown), [](const std::string& ast_json) {
    return json::write_compact(json::Value(ast_json));
  });
}

// The document a save writes: the one the application holds under the number in "document", or
// else the page's JSON text in "astJson". Nothing when the number names no held document.
std::shared_ptr<const std::string> document_to_save(Application& app,
                                                    const args::Arguments& arguments) {
  if (const std::optional<std::uint64_t> number = arguments.optional_u64("document")) {
    return app.held_document(*number);
  }
  return std::make_shared<const std::string>(arguments.required_string("astJson"));
}

// The failure of a save whose document the application no longer holds.
Answer document_gone() {
  return {
      false,
      MirvelError::user_error("The document to save is no longer open. Open it again.").to_json()};
}

Answer save_markdown_command(Application& app, const args::Arguments& arguments) {
  const std::shared_ptr<const std::string> ast_json = document_to_save(app, arguments);
  const std::optional<std::string> suggested_name = arguments.optional_string("suggestedName");
  if (!ast_json) return document_gone();
  return answer_outcome(save_markdown(app, *ast_json, suggested_name), optional_text_json);
}

Answer save_docx_command(Application& app, const args::Arguments& arguments) {
  const std::shared_ptr<const std::string> ast_json = document_to_save(app, arguments);
  const std::optional<std::string> source_dir = arguments.optional_string("sourceDir");
  const std::optional<std::string> suggested_name = arguments.optional_string("suggestedName");
  if (!ast_json) return document_gone();
  return answer_outcome(save_docx(app, *ast_json, source_dir, suggested_name), optional_text_json);
}

Answer frontend_ready_command(Application& app, const args::Arguments&) {
  frontend_ready(app.shell(), app.pending_files());
  return {};
}

Answer get_settings_command(Application&, const args::Arguments&) {
  return succeed(storage::settings_json(storage::get_settings()));
}

Answer save_settings_command(Application&, const args::Arguments& arguments) {
  Expected<storage::Settings> settings =
      storage::settings_from_json(arguments.required("settings"));
  if (!settings) arguments.reject("settings", settings.error().message);
  const Expected<void> saved = save_settings(std::move(settings).value());
  if (!saved) return fail_with_text(saved.error());
  return {};
}

Answer get_telemetry_enabled_command(Application&, const args::Arguments&) {
  return succeed(mirvel::telemetry::is_enabled() ? "true" : "false");
}

Answer set_telemetry_enabled_command(Application&, const args::Arguments& arguments) {
  mirvel::telemetry::set_enabled(arguments.required_bool("enabled"));
  return {};
}

Answer get_acknowledgments_command(Application& app, const args::Arguments&) {
  const Expected<std::string> text = get_acknowledgments(app.shell());
  if (!text) return fail_with_text(text.error());
  return succeed(json::write_compact(json::Value(*text)));
}

Answer track_render_failed_command(Application&, const args::Arguments& arguments) {
  const std::string error = arguments.required_string("error");
  const std::optional<std::string> stack = arguments.optional_string("stack");
  const std::optional<std::string> file_extension = arguments.optional_string("fileExtension");
  const std::optional<std::uint64_t> size = arguments.optional_u64("inputSizeBytes");
  track_render_failed(error, stack, file_extension, size);
  return {};
}

constexpr std::array COMMANDS = {
    Command{"open_file", Runs::Task, open_file_command},
    Command{"open_file_path", Runs::Task, open_file_path_command},
    Command{"parse_markdown", Runs::Inline, parse_markdown_command},
    Command{"save_markdown", Runs::Task, save_markdown_command},
    Command{"save_docx", Runs::Task, save_docx_command},
    Command{"frontend_ready", Runs::Inline, frontend_ready_command},
    Command{"get_settings", Runs::Inline, get_settings_command},
    Command{"save_settings", Runs::Inline, save_settings_command},
    Command{"get_telemetry_enabled", Runs::Inline, get_telemetry_enabled_command},
    Command{"set_telemetry_enabled", Runs::Inline, set_telemetry_enabled_command},
    Command{"get_acknowledgments", Runs::Inline, get_acknowledgments_command},
    Command{"track_render_failed", Runs::Inline, track_render_failed_command},
};

const Command* find_command(std::string_view name) {
  for (const Command& command : COMMANDS) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Decodes the arguments, runs the command and answers. Nothing escapes: a rejected argument
// answers with its text, any other failure with its message as a JSON string.
void run(const Command& command, Application& app, Invocation& invocation) {
  Answer answer;
  try {
    const args::Arguments arguments(invocation.command, invocation.args_json,
                                    invocation.bytes_payload);
    answer = command.handler(app, arguments);
  } catch (const std::exception& error) {
    answer = {false, json::write_compact(json::Value(std::string(error.what())))};
  }
  if (answer.ok) {
    invocation.responder.succeed(std::move(answer.json));
  } else {
    invocation.responder.fail(std::move(answer.json));
  }
}

}  // namespace

bool dispatch(Application& app, Invocation invocation) {
  const Command* command = find_command(invocation.command);
  if (command == nullptr) return false;
  if (command->runs == Runs::Inline) {
    run(*command, app, invocation);
  } else {
    // Shared, as a task's work must be copyable and the responder is not.
    auto task = std::make_shared<Invocation>(std::move(invocation));
    app.spawn([command, &app, task] { run(*command, app, *task); });
  }
  return true;
}

}  // namespace tavlore_lib
