#pragma once

// Timing and memory figures shared by the benchmark runners, and the reading
// of their input file.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

// Seconds elapsed since `start`.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds used so far by the process (CLOCK_PROCESS_CPUTIME_ID) or
// the calling thread (CLOCK_THREAD_CPUTIME_ID): on a shared machine the wall
// time also counts what other processes take.
inline double processor_seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Best time in seconds of running `work` a few times (more for small inputs,
// until about 0.3 s have been spent).
template <typename F>
double best_seconds(F&& work) {
  double best = 1e300;
  double total = 0;
  for (int run = 0; run < 3 || (total < 0.3 && run < 10000); ++run) {
    auto start = std::chrono::steady_clock::now();
    work();
    double seconds = seconds_since(start);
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

// Starts a new peak of resident memory, read with peak_memory_since_reset_mib
// (Linux: the high-water mark kept in /proc/self/status).
inline void reset_peak_memory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident memory since the last reset_peak_memory, in
// MiB, or a negative number where the system does not tell it.
inline double peak_memory_since_reset_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;  // kilobytes
  }
  return -1;
}

// The bytes of the file at `path`, or nothing after saying on the standard
// error that it cannot be read.
inline std::optional<std::string> read_input(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace bench
