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

// `open`: for a command that opens a document, its number among the page's opens
// (Application::begin_open); 0 for the others.
using Handler = Answer (*)(Application& app, const args::Arguments& args, std::uint64_t open);

// Task commands run on a thread of their own; an open is a task numbered as it arrives.
enum class Runs { Inline, Task, Open };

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

// One open of the page, under its number among the page's opens. When the page numbers it with
// "stream", the document's blocks go to the page in runs, each as the event "document-blocks",
// {"stream":…,"run":…,"blocks":…}, the run's JSON text in a string, until a later open reaches
// the application; its answer then carries everything but the blocks. An open without the number
// answers with the whole document. The application holds the document it answers with.
class PageOpen {
 public:
  PageOpen(Application& app, std::uint64_t open, std::optional<std::uint64_t> stream)
      : app_(app), open_(open), stream_(stream), sent_(std::make_shared<std::uint64_t>(0)) {}

  BlockRuns runs() const {
    if (!stream_) return {};
    return [&app = app_, open = open_, stream = *stream_, sent = sent_](std::string blocks_json) {
      if (!app.is_latest_open(open)) return;
      std::string payload = "{\"stream\":" + std::to_string(stream) +
                            ",\"run\":" + std::to_string((*sent)++) + ",\"blocks\":";
      json::append_string(payload, blocks_json);
      app.shell().emit("document-blocks", payload + "}");
    };
  }

  // A streamed answer leaves the document's text out, so the held document takes it over.
  std::string answer(OpenResult result) const {
    if (stream_) {
      result.document = app_.hold_document(std::move(result.ast_json), open_);
      return result.to_streamed_json(*stream_, *sent_);
    }
    result.document = app_.hold_document(result.ast_json, open_);
    return result.to_json();
  }

 private:
  Application& app_;
  std::uint64_t open_;
  std::optional<std::uint64_t> stream_;
  std::shared_ptr<std::uint64_t> sent_;
};

Answer open_file_command(Application& app, const args::Arguments& arguments, std::uint64_t open) {
  const PageOpen page_open(app, open, arguments.optional_u64("stream"));
  return answer_outcome(open_file(app, page_open.runs()),
                        [&page_open](const std::optional<OpenResult>& result) {
                          return result ? page_open.answer(*result) : std::string("null");
                        });
}

Answer open_file_path_command(Application& app, const args::Arguments& arguments,
                              std::uint64_t open) {
  const std::string path = arguments.required_string("path");
  const PageOpen page_open(app, open, arguments.optional_u64("stream"));
  return answer_outcome(
      open_file_path(app, path, page_open.runs()),
      [&page_open](const OpenResult& result) { return page_open.answer(result); });
}

// The pasted document goes on show, and the page holds it itself.
Answer parse_markdown_command(Application& app, const args::Arguments& arguments, std::uint64_t) {
  const std::string markdown = arguments.required_string("markdown");
  const Expected<std::string> parsed = parse_markdown(markdown);
  if (parsed) app.release_document();
  return answer_outcome(parsed, [](const std::string& ast_json) {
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

Answer save_markdown_command(Application& app, const args::Arguments& arguments, std::uint64_t) {
  const std::shared_ptr<const std::string> ast_json = document_to_save(app, arguments);
  const std::optional<std::string> suggested_name = arguments.optional_string("suggestedName");
  if (!ast_json) return document_gone();
  return answer_outcome(save_markdown(app, *ast_json, suggested_name), optional_text_json);
}

Answer save_docx_command(Application& app, const args::Arguments& arguments, std::uint64_t) {
  const std::shared_ptr<const std::string> ast_json = document_to_save(app, arguments);
  const std::optional<std::string> source_dir = arguments.optional_string("sourceDir");
  const std::optional<std::string> suggested_name = arguments.optional_string("suggestedName");
  if (!ast_json) return document_gone();
  return answer_outcome(save_docx(app, *ast_json, source_dir, suggested_name), optional_text_json);
}

Answer frontend_ready_command(Application& app, const args::Arguments&, std::uint64_t) {
  frontend_ready(app.shell(), app.pending_files());
  return {};
}

Answer get_settings_command(Application&, const args::Arguments&, std::uint64_t) {
  return succeed(storage::settings_json(storage::get_settings()));
}

Answer save_settings_command(Application&, const args::Arguments& arguments, std::uint64_t) {
  Expected<storage::Settings> settings =
      storage::settings_from_json(arguments.required("settings"));
  if (!settings) arguments.reject("settings", settings.error().message);
  const Expected<void> saved = save_settings(std::move(settings).value());
  if (!saved) return fail_with_text(saved.error());
  return {};
}

Answer get_telemetry_enabled_command(Application&, const args::Arguments&, std::uint64_t) {
  return succeed(mirvel::telemetry::is_enabled() ? "true" : "false");
}

Answer set_telemetry_enabled_command(Application&, const args::Arguments& arguments,
                                     std::uint64_t) {
  mirvel::telemetry::set_enabled(arguments.required_bool("enabled"));
  return {};
}

Answer get_acknowledgments_command(Application& app, const args::Arguments&, std::uint64_t) {
  const Expected<std::string> text = get_acknowledgments(app.shell());
  if (!text) return fail_with_text(text.error());
  return succeed(json::write_compact(json::Value(*text)));
}

Answer track_render_failed_command(Application&, const args::Arguments& arguments, std::uint64_t) {
  const std::string error = arguments.required_string("error");
  const std::optional<std::string> stack = arguments.optional_string("stack");
  const std::optional<std::string> file_extension = arguments.optional_string("fileExtension");
  const std::optional<std::uint64_t> size = arguments.optional_u64("inputSizeBytes");
  track_render_failed(error, stack, file_extension, size);
  return {};
}

constexpr std::array COMMANDS = {
    Command{"open_file", Runs::Open, open_file_command},
    Command{"open_file_path", Runs::Open, open_file_path_command},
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
void run(const Command& command, Application& app, Invocation& invocation, std::uint64_t open) {
  Answer answer;
  try {
    const args::Arguments arguments(invocation.command, invocation.args_json,
                                    invocation.bytes_payload);
    answer = command.handler(app, arguments, open);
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
    run(*command, app, invocation, 0);
  } else {
    const std::uint64_t open = command->runs == Runs::Open ? app.begin_open() : 0;
    // Shared, as a task's work must be copyable and the responder is not.
    auto task = std::make_shared<Invocation>(std::move(invocation));
    app.spawn([command, &app, task, open] { run(*command, app, *task, open); });
  }
  return true;
}

}  // namespace tavlore_lib
