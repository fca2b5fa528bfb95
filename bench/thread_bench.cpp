// Measures conversions on several threads at once: N different generated
// Markdown documents re-formatted ("reformat": parse, then format) by one
// thread in turn, and by N threads, one document each (the threads live
// through all runs, so that both sides use memory they have touched before).
//
//   thread_bench [BYTES [THREADS]]   documents of about BYTES each (default
//                                    1000000), THREADS of them (default 8)
//
// Prints both wall times, the processor time the conversions took on each
// side (the threads' own clocks: more on the parallel side is work the
// threads cost each other, while a wall time above a share of it is time
// they waited for a processor), the speedup, the speedup the processor
// times allow (what a machine with a free processor per thread would show),
// and the process's peak memory.

#include <time.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "corpus.hpp"
#include "measure.hpp"
#include "mirvel/pipeline.hpp"

namespace {

std::size_t reformat(const std::string& markdown) {
  return mirvel::pipeline::format_document(mirvel::pipeline::parse_markdown(markdown, {}), {})
      .size();
}

// The wall and processor seconds of one round, and the processor seconds of
// its longest conversion: the wall time the round would take with a free
// processor for each thread and nothing else slowing them.
struct Round {
  double wall = 1e300;
  double processor = 0;
  double longest = 0;
};

Round in_turn(const std::vector<std::string>& documents) {
  const auto start = std::chrono::steady_clock::now();
  const double processor = bench::processor_seconds(CLOCK_THREAD_CPUTIME_ID);
  for (const std::string& document : documents) reformat(document);
  const double spent = bench::processor_seconds(CLOCK_THREAD_CPUTIME_ID) - processor;
  return {bench::seconds_since(start), spent, spent};
}

// Best of `runs` rounds in which long-lived threads convert one document
// each, as a host's pool of workers would; a round starts and ends when all
// threads are at the barrier.
Round at_once(const std::vector<std::string>& documents, int runs) {
  std::barrier sync(static_cast<std::ptrdiff_t>(documents.size()) + 1);
  std::vector<double> spent(documents.size());  // each written by its own thread
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    threads.emplace_back([&document = documents[i], &spent = spent[i], &sync, runs] {
      for (int run = 0; run < runs; ++run) {
        sync.arrive_and_wait();
        const double start = bench::processor_seconds(CLOCK_THREAD_CPUTIME_ID);
        reformat(document);
        spent = bench::processor_seconds(CLOCK_THREAD_CPUTIME_ID) - start;
        sync.arrive_and_wait();
      }
    });
  }
  Round best;
  for (int run = 0; run < runs; ++run) {
    sync.arrive_and_wait();
    const auto start = std::chrono::steady_clock::now();
    sync.arrive_and_wait();
    const double wall = bench::seconds_since(start);
    if (wall < best.wall) {
      best = {wall, 0, 0};
      for (double seconds : spent) {
        best.processor += seconds;
        best.longest = std::max(best.longest, seconds);
      }
    }
  }
  for (std::thread& thread : threads) thread.join();
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3) {
    std::fprintf(stderr, "usage: thread_bench [BYTES [THREADS]]\n");
    return 2;
  }
  const std::size_t bytes = argc >= 2 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  const int count = argc == 3 ? std::atoi(argv[2]) : 8;
  if (count < 1) {
    std::fprintf(stderr, "thread_bench: THREADS must be at least 1\n");
    return 2;
  }
  // Different documents: each a little longer than the one before.
  std::vector<std::string> documents;
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) {
    documents.push_back(bench::generate_markdown(bytes + static_cast<std::size_t>(i) * bytes / 16));
    total += documents.back().size();
  }
  constexpr int RUNS = 3;
  Round one;
  for (int run = 0; run < RUNS; ++run) {
    const Round round = in_turn(documents);
    if (round.wall < one.wall) one = round;
  }
  const Round many = at_once(documents, RUNS);
  const double mb = static_cast<double>(total) / 1e6;
  std::printf("%d documents, %.1f MB in all (best of %d runs, %u hardware threads)\n", count, mb,
              RUNS, std::thread::hardware_concurrency());
  std::printf("one thread in turn:  %8.1f ms wall %7.1f MB/s, %8.1f ms processor\n",
              one.wall * 1000, mb / one.wall, one.processor * 1000);
  std::printf("%2d threads at once: %8.1f ms wall %7.1f MB/s, %8.1f ms processor\n", count,
              many.wall * 1000, mb / many.wall, many.processor * 1000);
  std::printf("speedup %.2fx, processor time %.2fx, longest conversion %.1f ms processor\n",
              one.wall / many.wall, many.processor / one.processor, many.longest * 1000);
  std::printf("speedup with a free processor per thread %.2fx, peak memory %.1f MiB\n",
              one.processor / many.longest, bench::peak_memory_mib());
  return 0;
}
