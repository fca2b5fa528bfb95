#pragma once

// An open begun before the page asks for it. The document named on the command line starts
// converting while the window's page loads, so that the page's first open of that path finds its
// first blocks ready instead of starting the conversion only once the page has loaded.
// The open runs on a task of its own, from its first step to its usage event, like any other;
// what the page would have been handed in the meantime is kept here until the page takes it.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tavlore_lib/errors.hpp"
#include "tavlore_lib/opening.hpp"
#include "tavlore_lib/storage.hpp"

namespace tavlore_lib {

class PreparedOpen {
 public:
  PreparedOpen(std::string path, storage::Settings settings)
      : path_(std::move(path)), settings_(std::move(settings)) {}

  // Whether an open of this path under these settings would convert what this one does.
  bool serves(const std::string& path, const storage::Settings& settings) const {
    return path == path_ && settings == settings_;
  }

  // The converting side: a run of blocks, in order, and then the outcome.
  void add_run(std::string blocks_json);
  void finish(Expected<OpenResult> outcome);

  // The page's side, once: the runs kept so far go to `runs` at once and the later ones as they
  // are converted (none when `runs` is empty: the outcome then carries the whole document);
  // returns the outcome when the open has ended.
  Expected<OpenResult> take(const BlockRuns& runs);

 private:
  const std::string path_;
  const storage::Settings settings_;
  std::mutex lock_;
  std::condition_variable finished_;
  std::vector<std::string> kept_;
  bool taken_ = false;
  BlockRuns taker_;
  std::optional<Expected<OpenResult>> outcome_;
};

}  // namespace tavlore_lib
