#pragma once

// Timing and memory figures shared by the benchmark runners.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace bench {

// Best time in seconds of running `work` a few times (more for small inputs,
// until about 0.3 s have been spent).
template <typename F>
double best_seconds(F&& work) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  double total = 0;
  for (int run = 0; run < 3 || (total < 0.3 && run < 10000); ++run) {
    auto start = Clock::now();
    work();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::min(best, seconds);
    total += seconds;
  }
  return best;
}

// The process's peak resident memory so far, in MiB.
inline double peak_memory_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace bench
