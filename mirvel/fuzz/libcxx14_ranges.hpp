#pragma once

// Force-included into the fuzz build's Office Math sources: LLVM 14's libc++
// hides its unfinished ranges library, whose views (iota, transform, reverse)
// the symbol table's spellings are walked through. The fuzz build alone sees
// it.

#include <__config>
#undef _LIBCPP_HAS_NO_INCOMPLETE_RANGES
