#pragma once

// A compact text form of documents, so that a failing comparison shows what
// the parser produced.

#include <string>

#include "velmora/ast.hpp"

namespace mirvel::test {

std::string show(const velmora::Inlines& inlines);
std::string show(const velmora::Blocks& blocks);

}  // namespace mirvel::test
