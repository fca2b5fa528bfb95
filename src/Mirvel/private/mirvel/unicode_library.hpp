#pragma once

// ICU's common library, which answers the character properties, case
// mappings and decompositions of text outside ASCII: loaded when the first
// such question is asked rather than at start-up, so that a run over ASCII
// text never maps it, nor its data and the C++ runtime it pulls in. Only its
// C interface is called, through the functions looked up here; its headers are
// used at build time for the types and constants alone.

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <string>
#include <string_view>
#include <variant>

// The name an ICU library exports for a function of its C interface: its
// functions carry the version suffix of the build's ICU (u_charType is
// u_charType_72), which the header's renaming macro supplies.
#define MIRVEL_ICU_NAME(function) MIRVEL_ICU_QUOTE(function)
#define MIRVEL_ICU_QUOTE(name) #name

namespace mirvel::unicode_library {

// The functions of ICU's common library that the conversions call.
struct Functions {
  decltype(&u_charType) char_type = nullptr;
  decltype(&u_isUAlphabetic) is_alphabetic = nullptr;
  decltype(&u_isUWhiteSpace) is_white_space = nullptr;
  decltype(&u_getIntPropertyValue) int_property = nullptr;
  decltype(&u_hasBinaryProperty) has_binary_property = nullptr;
  decltype(&u_strFromUTF8WithSub) from_utf8 = nullptr;
  decltype(&u_strToUTF8WithSub) to_utf8 = nullptr;
  decltype(&u_strToLower) to_lower = nullptr;
  decltype(&u_strToUpper) to_upper = nullptr;
  decltype(&unorm2_getNFKDInstance) nfkd_instance = nullptr;
  decltype(&unorm2_getRawDecomposition) raw_decomposition = nullptr;
};

// Loads the named library and looks up its functions (by their names with
// the version suffix of the ICU the build used); why it cannot be used
// otherwise (it cannot be loaded, or lacks one of the functions).
std::variant<Functions, std::string> load(const char* library);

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
