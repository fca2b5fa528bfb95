#include "tavlore_lib/pending_files.hpp"

#include <utility>

#include "velmora/json.hpp"

namespace tavlore_lib {

namespace {

void emit_open_file(Shell& shell, const std::string& path) {
  // A failure to deliver is ignored: the page asked for nothing it could retry.
  shell.emit("open-file", velmora::json::write_compact(velmora::json::Value(path)));
}

}  // namespace

void push_or_emit(PendingFiles& state, Shell& shell, std::string path) {
  {
    std::lock_guard guard(state.lock);
    if (state.paths) {
      state.paths->push_back(std::move(path));
      return;
    }
  }
  emit_open_file(shell, path);
}

void frontend_ready(Shell& shell, PendingFiles& state) {
  std::optional<std::vector<std::string>> taken;
  {
    std::lock_guard guard(state.lock);
    taken = std::exchange(state.paths, std::nullopt);
  }
  if (!taken) return;
  for (const std::string& path : *taken) emit_open_file(shell, path);
}

}  // namespace tavlore_lib
