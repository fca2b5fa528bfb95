// Measures TeX to Office Math conversion (mirvel::mather::tex_omml).
//
//   math_bench   10,000 deterministic formulas built from every construct
//                kind: formulas per second, time per KB of TeX, and how the
//                time grows when each formula is made twice as long

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "formula_corpus.hpp"
#include "mirvel/mather.hpp"

namespace {

// Formulas that do not parse would measure the fallback instead of the
// conversion, so they are reported.
void report_unparsed(const std::vector<std::string>& texts) {
  std::size_t failed = 0;
  for (const std::string& tex : texts) failed += mirvel::mather::tex_omml(tex).index() != 0;
  if (failed > 0) std::fprintf(stderr, "%zu formulas did not parse\n", failed);
}

}  // namespace

int main() {
  const std::vector<std::string> base = bench::generate_formulas(10'000, 1);
  const std::vector<std::string> doubled = bench::generate_formulas(10'000, 2);
  report_unparsed(base);
  report_unparsed(doubled);
  bench::report_formula_speed("tex_omml", "TeX", base, doubled,
                              [](const std::string& tex) { mirvel::mather::tex_omml(tex); });
  return 0;
}
