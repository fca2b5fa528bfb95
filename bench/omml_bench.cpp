// Measures Office Math to TeX conversion (mirvel::mather::omml_tex).
//
//   omml_bench   the Office Math our writer makes for the 10,000 generated
//                formulas of math_bench, as the DOCX reader hands it over:
//                formulas per second, time per KB of Office Math, and how the
//                time grows when each formula is made twice as long

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formula_corpus.hpp"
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

}  // namespace

int main() {
  const std::vector<std::string> base = omml_of(bench::generate_formulas(10'000, 1));
  const std::vector<std::string> doubled = omml_of(bench::generate_formulas(10'000, 2));
  bench::report_formula_speed("omml_tex", "Office Math", base, doubled,
                              [](const std::string& omml) { mirvel::mather::omml_tex(omml); });
  return 0;
}
