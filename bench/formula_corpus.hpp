#pragma once

// Deterministic TeX formulas built from every construct kind (fractions,
// roots, scripts, big operators, integrals, matrices, cases, aligned,
// delimiters, accents, fonts, text, functions, arrows, binomials), shared by
// the formula benchmarks.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// `count` formulas; with `repeat` above 1 each is that many copies of the
// same formula joined by " + ", so the same seed gives longer formulas.
std::vector<std::string> generate_formulas(std::size_t count, int repeat);

}  // namespace bench
