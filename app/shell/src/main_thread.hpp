#pragma once

// Work handed between the task threads and the GTK main thread.

#include <glib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace tavlore::main_thread {

// Runs the work on the main thread, from its loop, after the call has returned.
inline void post(std::function<void()> work) {
  auto* job = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A value that the main thread hands to a waiting thread; the waiter gives up
// (with the fallback) once the shell stops, as the main loop may then never
// run the work that would have answered.
template <typename T>
class Handover {
 public:
  void give(T value) {
    std::lock_guard lock(lock_);
    if (!value_) value_ = std::move(value);
    ready_.notify_all();
  }
  T wait(const std::atomic<bool>& stopping, T fallback) {
    std::unique_lock lock(lock_);
    while (!value_ && !stopping) ready_.wait_for(lock, std::chrono::milliseconds(100));
    return value_ ? std::move(*value_) : std::move(fallback);
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::optional<T> value_;
};

}  // namespace tavlore::main_thread
