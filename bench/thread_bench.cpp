// Measures conversions on several threads at once: eight different generated
// Markdown documents re-formatted ("reformat": parse, then format) by one
// thread in turn, and by eight threads, one document each (the threads live
// through all runs, so that both sides use memory they have touched before).
//
//   thread_bench [BYTES]   documents of about BYTES each (default 1000000)
//
// Prints both wall times, the speedup, and the process's peak memory.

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
#include "mirvel/formatter.hpp"
#include "mirvel/parser.hpp"

namespace {

constexpr int DOCUMENTS = 8;

std::size_t reformat(const std::string& markdown) {
  return mirvel::formatter::format(mirvel::parser::parse(markdown, false), {}).size();
}

double in_turn(const std::vector<std::string>& documents) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& document : documents) reformat(document);
  return bench::seconds_since(start);
}

// Best wall time of `runs` rounds in which eight long-lived threads convert
// one document each, as a host's pool of workers would; a round starts and
// ends when all threads are at the barrier.
double at_once(const std::vector<std::string>& documents, int runs) {
  std::barrier sync(static_cast<std::ptrdiff_t>(documents.size()) + 1);
  std::vector<std::thread> threads;
  for (const std::string& document : documents) {
    threads.emplace_back([&document, &sync, runs] {
      for (int run = 0; run < runs; ++run) {
        sync.arrive_and_wait();
        reformat(document);
        sync.arrive_and_wait();
      }
    });
  }
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    sync.arrive_and_wait();
    const auto start = std::chrono::steady_clock::now();
    sync.arrive_and_wait();
    best = std::min(best, bench::seconds_since(start));
  }
  for (std::thread& thread : threads) thread.join();
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: thread_bench [BYTES]\n");
    return 2;
  }
  const std::size_t bytes = argc == 2 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  // Different documents: each a little longer than the one before.
  std::vector<std::string> documents;
  std::size_t total = 0;
  for (int i = 0; i < DOCUMENTS; ++i) {
    documents.push_back(bench::generate_markdown(bytes + static_cast<std::size_t>(i) * bytes / 16));
    total += documents.back().size();
  }
  constexpr int RUNS = 3;
  double one = 1e300;
  for (int run = 0; run < RUNS; ++run) one = std::min(one, in_turn(documents));
  const double eight = at_once(documents, RUNS);
  const double mb = static_cast<double>(total) / 1e6;
  std::printf("%d documents, %.1f MB in all (best of %d runs, %u hardware threads)\n", DOCUMENTS,
              mb, RUNS, std::thread::hardware_concurrency());
  std::printf("one thread in turn: %8.1f ms %7.1f MB/s\n", one * 1000, mb / one);
  std::printf("%d threads at once: %8.1f ms %7.1f MB/s\n", DOCUMENTS, eight * 1000, mb / eight);
  std::printf("speedup %.2fx, peak memory %.1f MiB\n", one / eight, bench::peak_memory_mib());
  return 0;
}
