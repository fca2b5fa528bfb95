// Measures Office Math to TeX conversion (mirvel::mather::omml_tex).
//
//   omml_bench   the Office Math our writer makes for the 10,000 generated
//                formulas of math_bench, as the DOCX reader hands it over:
//                formulas per second, time per KB of Office Math, and how the
//                time grows when each formula is made twice as long

#include <cstdio>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formula_corpus.hpp"
#include "measure.hpp"
#include "mirvel/mather.hpp"

namespace {

// The content of the formula's m:oMath element in the "<m:oMathPara>"
// wrapper, as the DOCX reader passes a formula; formulas that do not parse
// are left out.
std::vector<std::string> omml_of(const std::vector<std::string>& formulas) {
  constexpr std::string_view START = "<m:oMath>";
  constexpr std::string_view END = "</m:oMath>";
  std::vector<std::string> out;
  for (const std::string& tex : formulas) {
    auto written = mirvel::mather::tex_omml(tex);
    const auto* omml = std::get_if<std::string>(&written);
    if (omml == nullptr) continue;
    const std::size_t start = omml->find(START);
    const std::size_t end = omml->rfind(END);
    if (start == std::string::npos || end == std::string::npos) continue;
    out.push_back("<m:oMathPara>" + omml->substr(start + START.size(), end - start - START.size()) +
                  "</m:oMathPara>");
  }
  return out;
}

double convert_all(const std::vector<std::string>& texts) {
  return bench::best_seconds([&] {
    for (const std::string& omml : texts) mirvel::mather::omml_tex(omml);
  });
}

std::size_t total_bytes(const std::vector<std::string>& texts) {
  std::size_t n = 0;
  for (const std::string& t : texts) n += t.size();
  return n;
}

}  // namespace

int main() {
  const std::vector<std::string> base = omml_of(bench::generate_formulas(10'000, 1));
  const std::vector<std::string> doubled = omml_of(bench::generate_formulas(10'000, 2));
  const double s = convert_all(base);
  const double d = convert_all(doubled);
  const double kb = static_cast<double>(total_bytes(base)) / 1024.0;
  std::printf(
      "omml_tex: %zu formulas, %.0f KB of Office Math: %.0f formulas/s, %.1f us per KB, peak "
      "memory %.1f MiB\n",
      base.size(), kb, static_cast<double>(base.size()) / s, s * 1e6 / kb, bench::peak_memory_mib());
  std::printf("time ratio doubled/base formulas (size ratio %.2f): %.2f\n",
              static_cast<double>(total_bytes(doubled)) / static_cast<double>(total_bytes(base)),
              d / s);
  return 0;
}
