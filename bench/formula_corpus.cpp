#include "formula_corpus.hpp"

#include <cstdint>
#include <cstdio>
#include <iterator>

#include "measure.hpp"

namespace bench {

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

}  // namespace

std::vector<std::string> generate_formulas(std::size_t count, int repeat) {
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

namespace {

std::size_t total_bytes(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

double seconds_for_all(const std::vector<std::string>& texts,
                       const std::function<void(const std::string&)>& convert) {
  return best_seconds([&] {
    for (const std::string& text : texts) convert(text);
  });
}

}  // namespace

void report_formula_speed(const char* name, const char* input_kind,
                          const std::vector<std::string>& base,
                          const std::vector<std::string>& doubled,
                          const std::function<void(const std::string&)>& convert) {
  const double s = seconds_for_all(base, convert);
  const double d = seconds_for_all(doubled, convert);
  const double kb = static_cast<double>(total_bytes(base)) / 1024.0;
  std::printf(
      "%s: %zu formulas, %.0f KB of %s: %.0f formulas/s, %.1f us per KB, peak memory %.1f MiB\n",
      name, base.size(), kb, input_kind, static_cast<double>(base.size()) / s, s * 1e6 / kb,
      peak_memory_mib());
  std::printf("time ratio doubled/base formulas (size ratio %.2f): %.2f\n",
              static_cast<double>(total_bytes(doubled)) / static_cast<double>(total_bytes(base)),
              d / s);
}

}  // namespace bench
