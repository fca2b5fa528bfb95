#pragma once

// ICU's common library, which answers the character properties, case
// mappings and decompositions of text outside ASCII: loaded when the first
// such question is asked rather than at start-up, so that a run over ASCII
// text never maps it, nor its data and the C++ runtime it pulls in. Only its
// C interface is called, through the functions looked up here; its headers are
// used at build time for the types and constants alone.

#include <string>
#include <string_view>

// The table of the functions called, under names of our own (struct Functions)
// and its loader (load), generated from unicode_library.functions.
#include "loaded/unicode_library.hpp"

namespace mirvel::unicode_library {

// The functions of the build's ICU common library, loaded on the first call
// and kept for the rest of the process. Fails when that library cannot be
// used.
const Functions& functions();

// The text with every letter lower- or upper-cased by the full Unicode
// mapping of the locale (ICU's locale name; empty for the root locale, which
// applies no language's rules). Malformed UTF-8 becomes U+FFFD. ASCII text
// is mapped without the library where the language maps it plainly.
std::string lower_case(std::string_view text, const char* locale);
std::string upper_case(std::string_view text, const char* locale);

// The compatibility decomposition of the code point by its own mapping alone
// (not applied again to the result); empty when it has none.
std::string compatibility_decomposition(char32_t c);

}  // namespace mirvel::unicode_library
