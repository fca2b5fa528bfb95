#pragma once

// How work grows with its input, counted rather than timed, so that a loaded
// machine cannot decide the result: the allocations the work makes (their
// number and bytes, counted by the test program's operator new, always) and
// the instructions it retires (from the processor's counter, where the system
// grants one: not in most virtual machines and containers). An input is
// counted against one twice its size; linear work comes out near 2 on every
// count, quadratic copying or scanning near 4.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace work_count {

// Twice the input may take at most this many times the work.
constexpr double LINEAR_BOUND = 3;

struct Allocations {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

// What the calling thread has allocated through operator new so far.
Allocations allocations();

// While it lives, the calling thread's allocation `later` allocations from
// now (0: the next) fails with std::bad_alloc, as when memory runs out. Only
// where the test program counts in its own operator new (`available`).
class FailingAllocation {
 public:
  explicit FailingAllocation(std::uint64_t later);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;
  static bool available();
};

// The instructions the calling thread retires in user space between start and
// stop, where the system has such a counter.
class InstructionCounter {
 public:
  InstructionCounter();
  ~InstructionCounter();
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  bool available() const { return fd_ >= 0; }
  void start();
  std::uint64_t stop();

 private:
  int fd_ = -1;
};

struct Work {
  Allocations allocated;
  std::optional<std::uint64_t> instructions;
};

// The work of one run of `work` on a copy of `input` (made before counting
// starts, for a work that takes its input over). Instructions are the fewest
// of a few runs: what else runs on the processor adds none, but an
// interrupted run may retire a few more.
template <typename Input, typename Run>
Work work_of(const Input& input, Run& work, InstructionCounter& counter) {
  Work counted;
  {
    auto copy = input;
    const Allocations before = allocations();
    work(std::move(copy));
    const Allocations after = allocations();
    counted.allocated = {after.count - before.count, after.bytes - before.bytes};
  }
  if (counter.available()) {
    std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max();
    for (int round = 0; round < 3; ++round) {
      auto copy = input;
      counter.start();
      work(std::move(copy));
      fewest = std::min(fewest, counter.stop());
    }
    counted.instructions = fewest;
  }
  return counted;
}

inline double ratio(std::uint64_t large, std::uint64_t small) {
  return static_cast<double>(large) / static_cast<double>(std::max<std::uint64_t>(small, 1));
}

// Checks that `work(make(2))` does at most LINEAR_BOUND times the work of
// `work(make(1))`, where `make(k)` builds an input of k units, on each count;
// `what` names the input in a failure. The smaller input must allocate at
// all, or the count would say nothing.
template <typename Make, typename Run>
void expect_linear(Make make, Run work, const std::string& what = "") {
#if defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the count takes C allocations too, among them the
  // Markdown parser's slabs, which its per-thread cache hands out again: how
  // many a run takes depends on what ran before it. The plain build counts.
  work(make(2));
  return;
#endif
  InstructionCounter counter;
  const auto small_input = make(1);
  const auto large_input = make(2);
  const Work small = work_of(small_input, work, counter);
  const Work large = work_of(large_input, work, counter);
  ASSERT_GT(small.allocated.count, 0u) << what << ": the work allocates nothing to count";
  EXPECT_LT(ratio(large.allocated.count, small.allocated.count), LINEAR_BOUND)
      << what << ": allocations " << small.allocated.count << " -> " << large.allocated.count;
  EXPECT_LT(ratio(large.allocated.bytes, small.allocated.bytes), LINEAR_BOUND)
      << what << ": bytes allocated " << small.allocated.bytes << " -> " << large.allocated.bytes;
  if (small.instructions && large.instructions) {
    EXPECT_LT(ratio(*large.instructions, *small.instructions), LINEAR_BOUND)
        << what << ": instructions " << *small.instructions << " -> " << *large.instructions;
  }
}

}  // namespace work_count
