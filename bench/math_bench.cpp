// Measures TeX to Office Math conversion (mirvel::mather::tex_omml).
//
//   math_bench   10,000 deterministic formulas built from every construct
//                kind: formulas per second, time per KB of TeX, and how the
//                time grows when each formula is made twice as long

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "measure.hpp"
#include "mirvel/mather.hpp"

namespace {

// A fixed linear congruential generator, so every run converts the same text.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::size_t below(std::size_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>(state >> 33) % n;
  }
};

const char* const ATOMS[] = {"x",    "y",    "n",   "2",   "\\alpha",
                             "\\pi", "3.14", "a_i", "b^2", "\\infty"};

std::string atom(Random& r) {
  return ATOMS[r.below(std::size(ATOMS))];
}

// One construct kind filled with atoms (and, a level down, with constructs).
std::string construct(Random& r, int depth) {
  auto part = [&] { return depth > 0 && r.below(3) == 0 ? construct(r, depth - 1) : atom(r); };
  switch (r.below(16)) {
    case 0:
      return "\\frac{" + part() + "}{" + part() + "}";
    case 1:
      return "\\sqrt{" + part() + "} + \\sqrt[3]{" + part() + "}";
    case 2:
      return part() + "^{" + part() + "}_{" + part() + "}";
    case 3:
      return "\\sum_{i=1}^{n} " + part();
    case 4:
      return "\\int_0^\\infty " + part() + " \\, dx";
    case 5:
      return "\\begin{pmatrix}" + part() + " & " + part() + " \\\\ " + part() + " & " + part() +
             "\\end{pmatrix}";
    case 6:
      return "f(x) = \\begin{cases}" + part() + " & x > 0 \\\\ " + part() +
             " & \\text{otherwise}\\end{cases}";
    case 7:
      return "\\begin{aligned}" + part() + " &= " + part() + " \\\\ &= " + part() +
             "\\end{aligned}";
    case 8:
      return "\\left( " + part() + " \\middle| " + part() + " \\right)";
    case 9:
      return "\\hat{" + part() + "} + \\vec{" + part() + "} + \\overline{" + part() + "}";
    case 10:
      return "\\mathbf{" + part() + "} + \\mathbb{R} + \\mathcal{L}";
    case 11:
      return "\\text{for all } " + part();
    case 12:
      return "\\sin " + part() + " + \\log_2 " + part() + " + \\lim_{x \\to 0} " + part();
    case 13:
      return part() + " \\rightarrow " + part() + " \\Leftrightarrow " + part();
    case 14:
      return "\\binom{" + part() + "}{" + part() + "}";
    default:
      return "x \\in [0, " + part() + ") \\cup |" + part() + "|";
  }
}

std::vector<std::string> formulas(std::size_t count, int repeat) {
  Random r;
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string one = construct(r, 2) + " + " + construct(r, 1);
    std::string tex;
    for (int k = 0; k < repeat; ++k) tex += (k ? " + " : "") + one;
    out.push_back(std::move(tex));
  }
  return out;
}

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
  const std::vector<std::string> base = formulas(10'000, 1);
  const std::vector<std::string> doubled = formulas(10'000, 2);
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
