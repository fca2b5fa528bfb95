// Sends formulas through TeX -> Office Math -> TeX -> Office Math and counts
// those whose second Office Math differs from the first, and those whose TeX
// read back is not a fix point (a second trip changes it).
//
//   formula_trip [--list | --all] [--generated]   formulas on standard
//       input, separated by NUL bytes (with --generated the 10,000 formulas
//       of the formula benchmarks instead); with --list every formula that
//       changes is printed with the TeX it comes back as, with --all every
//       formula

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "formula_corpus.hpp"
#include "mirvel/mather.hpp"

namespace {

// The content of the m:oMath element of a formula, or "" when it does not
// parse: the part the DOCX writer keeps.
std::string omath(const std::string& tex) {
  auto written = mirvel::mather::tex_omml(tex);
  const std::string* omml = std::get_if<std::string>(&written);
  if (omml == nullptr) return "";
  const std::size_t open = omml->find("<m:oMath>");
  const std::size_t close = omml->rfind("</m:oMath>");
  if (open == std::string::npos || close == std::string::npos) return "<m:oMathPara></m:oMathPara>";
  const std::size_t start = open + std::string_view("<m:oMath>").size();
  return "<m:oMathPara>" + omml->substr(start, close - start) + "</m:oMathPara>";
}

}  // namespace

int main(int argc, char** argv) {
  bool list = false, all = false, generated = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    list = list || option == "--list" || option == "--all";
    all = all || option == "--all";
    generated = generated || option == "--generated";
  }
  const std::string input =
      generated ? "" : std::string{std::istreambuf_iterator<char>(std::cin), {}};
  std::vector<std::string> formulas;
  if (generated) formulas = bench::generate_formulas(10'000, 1);
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    formulas.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::size_t unparsed = 0, changed = 0, moving = 0;
  for (const std::string& tex : formulas) {
    const std::string first = omath(tex);
    if (first.empty()) {
      ++unparsed;
      continue;
    }
    const std::string back = mirvel::mather::omml_tex(first);
    const std::string second = omath(back);
    const std::string again = second.empty() ? "" : mirvel::mather::omml_tex(second);
    const bool differs = second != first;
    changed += differs;
    moving += again != back;
    if (all || (list && (differs || again != back)))
      std::cout << (differs ? "OMML " : "TEX  ") << tex << "\n  -> " << back << "\n  -> " << again
                << "\n";
  }
  std::printf(
      "%zu formulas, %zu do not parse, %zu (%.1f%%) differ after TeX -> OMML -> TeX -> "
      "OMML, %zu TeX read back change on a second trip\n",
      formulas.size(), unparsed, changed,
      formulas.empty() ? 0.0 : 100.0 * changed / formulas.size(), moving);
  return 0;
}
