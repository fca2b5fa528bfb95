#pragma once

// Paths of documents to open that arrive before the page listens for them: held in arrival order
// until the page declares itself ready, then handed over as "open-file" events; afterwards every
// path is handed over at once.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tavlore_lib/shell.hpp"

namespace tavlore_lib {

struct PendingFiles {
  std::mutex lock;
  // Present while the page is not ready (the waiting paths); absent once it is.
  std::optional<std::vector<std::string>> paths = std::vector<std::string>();
};

// Queues the path while the page is not ready, otherwise emits "open-file" with it at once.
void push_or_emit(PendingFiles& state, Shell& shell, std::string path);

// The page is ready: emits the queued paths in order (once; later calls emit nothing) and lets
// every later path through at once.
void frontend_ready(Shell& shell, PendingFiles& state);

}  // namespace tavlore_lib
