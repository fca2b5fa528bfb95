#pragma once

// How work grows with its input: an input is timed against one twice its
// size, both at the same moment on the same machine, never against a fixed
// budget. Even so, on a loaded virtual machine a thread's processor time
// includes what the host takes, and linear work was seen to come out ten or
// thirty times slower at twice the size. So the measure runs only when asked
// for, on a quiet machine:
//   MIRVEL_CHECK_GROWTH=1 build/src/Mirvel/mirvel_tests --gtest_filter='*Linear*:*Hostile*'
// Otherwise the work runs once on the larger input, so the test's other
// checks still hold.

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <utility>

namespace growth {

// Twice the input may take at most this many times as long: linear work comes
// out near 2, quadratic work near 4.
constexpr double LINEAR_BOUND = 3;

// Processor seconds the calling thread has used so far.
inline double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Whether the growth of work is measured in this run.
inline bool growth_checked() {
  return std::getenv("MIRVEL_CHECK_GROWTH") != nullptr;
}

// Rounds of timing at most, and the rounds always taken.
constexpr int MAX_ROUNDS = 15;
constexpr int MIN_ROUNDS = 3;

// How many times longer `work(make(2))` takes than `work(make(1))`, where
// `make(k)` builds an input of k units. The two sizes run in turns and the
// best time of each counts, so what disturbs a run (another process on the
// same core, a virtual machine's host taking the processor) does not decide
// the ratio. While the ratio is not yet below LINEAR_BOUND more rounds refine
// it: linear work soon shows about 2, while quadratic work stays near 4
// however many rounds run. An untimed run of the larger input comes first, so
// that the allocator already holds the memory the work needs and the timed
// runs measure the work, not the system mapping fresh pages. For that the
// allocator is told to keep what is freed: by default it hands blocks above
// 32 MB back to the system and maps them afresh on the next use, and the
// page faults, slow and erratic on a loaded virtual machine, made linear
// work of a few hundred megabytes look four to thirty times slower at twice
// the size (its instruction counts grew by 1.9 to 2.0).
template <typename Make, typename Work>
std::optional<double> doubling_ratio(Make make, Work work) {
  if (!growth_checked()) {
    work(make(2));
    return std::nullopt;
  }
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  const auto small = make(1);
  const auto large = make(2);
  // A work that takes its input over gets a copy made before the clock starts.
  auto seconds_of = [&](const auto& input) {
    auto copy = input;
    const double start = thread_seconds();
    work(std::move(copy));
    return thread_seconds() - start;
  };
  work(large);
  double best_small = std::numeric_limits<double>::infinity();
  double best_large = best_small;
  double ratio = best_small;
  for (int round = 0; round < MAX_ROUNDS && (round < MIN_ROUNDS || ratio >= LINEAR_BOUND);
       ++round) {
    best_small = std::min(best_small, seconds_of(small));
    best_large = std::min(best_large, seconds_of(large));
    ratio = best_large / std::max(best_small, 1e-9);
  }
  std::cout << "growth for twice the input: " << ratio << "x\n";
  return ratio;
}

}  // namespace growth
