#include "tavlore_lib/commands.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

#include "tavlore_lib/args.hpp"
#include "tavlore_lib/pending_files.hpp"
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

Answer succeed(std::string json) { return {true, std::move(json)}; }

using Handler = Answer (*)(Application& app, const args::Arguments& args);

enum class Runs { Inline, Task };

struct Command {
  std::string_view name;
  Runs runs;
  Handler handler;
};

Answer frontend_ready_command(Application& app, const args::Arguments&) {
  frontend_ready(app.shell(), app.pending_files());
  return {};
}

Answer get_settings_command(Application&, const args::Arguments&) {
  return succeed(storage::settings_json(storage::get_settings()));
}

constexpr std::array COMMANDS = {
    Command{"frontend_ready", Runs::Inline, frontend_ready_command},
    Command{"get_settings", Runs::Inline, get_settings_command},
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
