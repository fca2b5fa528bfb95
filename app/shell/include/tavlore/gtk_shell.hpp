#pragma once

// The program's window shell on GTK 3 and WebKitGTK 4.1: one single-instance
// GtkApplication with one window showing the embedded page, the command
// bridge between the page and tavlore_lib, and the services of the shell
// interface (events, main-thread work, file dialogs, clipboard, opener).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tavlore/assets.hpp"

namespace tavlore {

// One answered command, as a trace sees it.
struct AnsweredCall {
  std::string_view command;
  std::string_view args_json;
  bool ok;
  std::string_view answer_json;
};

struct RunOptions {
  // Called on the main thread with every answered command (a test build's trace).
  std::function<void(const AnsweredCall&)> on_answer;
  // Called on the main thread with the name of every event as it is handed
  // to the page, and the number of the page call that carries it, which may
  // carry several (a test build's trace).
  std::function<void(std::string_view event, std::uint64_t call)> on_event;
  // A test build's script, run in the page after the bridge script at the
  // start of every page load; the program itself has none.
  std::string page_script;
};

// Starts the application on the page and runs it until it ends; returns the
// process's exit status (101 when the start failed). A second start while one
// runs hands its document to the running one and returns 0.
int run(int argc, char** argv, const assets::AssetSet& page, RunOptions options = {});

// Asks the running application to end, as choosing Quit does.
void quit();

}  // namespace tavlore
