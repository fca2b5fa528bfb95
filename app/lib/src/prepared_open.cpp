#include "tavlore_lib/prepared_open.hpp"

#include <utility>

namespace tavlore_lib {

void PreparedOpen::add_run(std::string blocks_json) {
  std::lock_guard guard(lock_);
  if (taker_) {
    taker_(std::move(blocks_json));
  } else if (!taken_) {
    kept_.push_back(std::move(blocks_json));
  }
}

void PreparedOpen::finish(Expected<OpenResult> outcome) {
  {
    std::lock_guard guard(lock_);
    outcome_ = std::move(outcome);
  }
  finished_.notify_all();
}

// The kept runs are handed on and the taker set under one hold of the lock, so a run converted
// meanwhile follows them rather than passing them.
Expected<OpenResult> PreparedOpen::take(const BlockRuns& runs) {
  std::unique_lock guard(lock_);
  taken_ = true;
  if (runs) {
    for (std::string& run : kept_) runs(std::move(run));
    taker_ = runs;
  }
  kept_.clear();
  kept_.shrink_to_fit();
  finished_.wait(guard, [this] { return outcome_.has_value(); });
  return std::move(*outcome_);
}

}  // namespace tavlore_lib
