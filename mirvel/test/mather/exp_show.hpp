#pragma once

// A compact text form of math expressions, for table-driven tests:
// Sup(Id x, Num 2), Delim("(" ")" [Id a, |"|"|]), Frac(Num 1, Num 2, Normal)...

#include <string>

#include "mirvel/mather/ast.hpp"

namespace mather_test {

std::string show(const mirvel::mather::ast::Exp& exp);
// The expressions joined by ", ".
std::string show(const mirvel::mather::ast::Exps& exps);

}  // namespace mather_test
