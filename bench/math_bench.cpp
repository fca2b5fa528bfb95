// Measures TeX to Office Math conversion (mirvel::mather::tex_omml).
//
//   math_bench   10,000 deterministic formulas built from every construct
//                kind: formulas per second, time per KB of TeX, and how the
//                time grows when each formula is made twice as long

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formula_corpus.hpp"
#include "measure.hpp"
#include "mirvel/mather.hpp"

namespace {

// Seconds to convert every text; also reports texts that do not parse, which
// would measure the fallback instead of the conversion.
double convert_all(const std::vector<std::string>& texts) {
  std::size_t failed = 0;
  for (const std::string& tex : texts) failed += mirvel::mather::tex_omml(tex).index() != 0;
  if (failed > 0) std::fprintf(stderr, "%zu formulas did not parse\n", failed);
  return bench::best_seconds([&] {
    for (const std::string& tex : texts) mirvel::mather::tex_omml(tex);
  });
}

std::size_t total_bytes(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

}  // namespace

int main() {
  const std::vector<std::string> base = bench::generate_formulas(10'000, 1);
  const std::vector<std::string> doubled = bench::generate_formulas(10'000, 2);
  const double s = convert_all(base);
  const double d = convert_all(doubled);
  const double kb = static_cast<double>(total_bytes(base)) / 1024.0;
  std::printf(
      "tex_omml: %zu formulas, %.0f KB of TeX: %.0f formulas/s, %.1f us per KB, peak memory %.1f "
      "MiB\n",
      base.size(), kb, static_cast<double>(base.size()) / s, s * 1e6 / kb,
      bench::peak_memory_mib());
  std::printf("time ratio doubled/base formulas (size ratio %.2f): %.2f\n",
              static_cast<double>(total_bytes(doubled)) / static_cast<double>(total_bytes(base)),
              d / s);
  return 0;
}
