// Coverage for libFuzzer from code built by GCC. GCC's only coverage hook,
// -fsanitize-coverage=trace-pc, calls __sanitizer_cov_trace_pc at every basic
// block, which libFuzzer's runtime does not support; the link wraps that call
// (-Wl,--wrap) into the function below, which counts each caller's address in
// a table of 8-bit counters that libFuzzer reads as it reads clang's inline
// counters. Distinct blocks may share a counter; the table is large enough
// that few do. GCC's comparison hooks of integers (trace-cmp) reach libFuzzer
// directly.
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* end);

namespace {

constexpr std::size_t COUNTERS = std::size_t{1} << 18;
alignas(64) std::uint8_t counters[COUNTERS];

[[gnu::constructor]] void register_counters() {
  __sanitizer_cov_8bit_counters_init(counters, counters + COUNTERS);
}

}  // namespace

extern "C" [[gnu::no_sanitize_coverage]] void __wrap___sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ++counters[(pc ^ (pc >> 18)) & (COUNTERS - 1)];
}

// GCC's trace-cmp also reports comparisons of floating-point numbers, which
// libFuzzer has no hook for; they guide nothing here.
extern "C" [[gnu::no_sanitize_coverage]] void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" [[gnu::no_sanitize_coverage]] void __sanitizer_cov_trace_cmpd(double, double) {}
