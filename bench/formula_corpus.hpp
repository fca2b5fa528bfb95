#pragma once

// Deterministic TeX formulas built from every construct kind (fractions,
// roots, scripts, big operators, integrals, matrices, cases, aligned,
// delimiters, accents, fonts, text, functions, arrows, binomials), shared by
// the formula benchmarks.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// `count` formulas; with `repeat` above 1 each is that many copies of the
// same formula joined by " + ", so the same seed gives longer formulas.
std::vector<std::string> generate_formulas(std::size_t count, int repeat);

// Times `convert` over every base formula and over formulas twice as long,
// and prints, under `name`, formulas per second, time per KB of `input_kind`,
// the peak memory and how the time grows with the length.
void report_formula_speed(const char* name, const char* input_kind,
                          const std::vector<std::string>& base,
                          const std::vector<std::string>& doubled,
                          const std::function<void(const std::string&)>& convert);

}  // namespace bench
