#include "mirvel/unicode_library.hpp"

#include <unicode/uvernum.h>

#include <algorithm>
#include <cctype>

#include "velmora/error.hpp"

namespace mirvel::unicode_library {
namespace {

constexpr UChar32 REPLACEMENT = 0xFFFD;

[[noreturn]] void fail(const std::string& reason) {
  throw velmora::Failure(std::string(velmora::UNCHECKED_FAILURE_PREFIX) + reason);
}

int32_t length_of(std::size_t size) {
  if (size > static_cast<std::size_t>(INT32_MAX)) fail("a text too long for the Unicode library");
  return static_cast<int32_t>(size);
}

// UTF-16 takes at most one unit for each byte of UTF-8 (a malformed byte
// becomes one U+FFFD), and UTF-8 at most three bytes for each unit.
std::u16string utf16_of(const Functions& icu, std::string_view text) {
  std::u16string out(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  icu.from_utf8(out.data(), length_of(out.size()), &length, text.data(), length_of(text.size()),
                REPLACEMENT, nullptr, &status);
  if (U_FAILURE(status)) fail("the Unicode library could not read a text");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string utf8_of(const Functions& icu, std::u16string_view text) {
  std::string out(text.size() * 3, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  icu.to_utf8(out.data(), length_of(out.size()), &length, text.data(), length_of(text.size()),
              REPLACEMENT, nullptr, &status);
  if (U_FAILURE(status)) fail("the Unicode library could not write a text");
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Whether the case of the text is the plain ASCII mapping of its letters: the
// text is ASCII (the usual case, answered without loading the library) and
// the locale's language is not one whose i and I map otherwise (Turkish,
// Azerbaijani).
bool maps_ascii_plainly(std::string_view text, const char* locale) {
  const auto is_ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  if (!std::all_of(text.begin(), text.end(), is_ascii)) return false;
  std::string language(locale);
  language = language.substr(0, language.find_first_of("-_"));
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return language != "tr" && language != "az";
}

// The text with its letters from `first` to `first` + 25 moved to the other
// case.
std::string ascii_mapped(std::string_view text, char first, char other) {
  std::string mapped(text);
  for (char& c : mapped) {
    if (c >= first && c <= first + 25) c = static_cast<char>(c - first + other);
  }
  return mapped;
}

// A case mapping may lengthen the text (ß upper-cases to SS): the first try
// gets room for the same length, a second one the length the first reported.
std::string case_mapped(decltype(&u_strToLower) map, std::string_view text, const char* locale) {
  const Functions& icu = functions();
  const std::u16string source = utf16_of(icu, text);
  std::u16string mapped(source.size(), u'\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = map(mapped.data(), length_of(mapped.size()), source.data(),
                               length_of(source.size()), locale, &status);
    const bool grow = status == U_BUFFER_OVERFLOW_ERROR;
    if (U_FAILURE(status) && !grow) fail("the Unicode library could not map the case of a text");
    mapped.resize(static_cast<std::size_t>(length));
    if (!grow) return utf8_of(icu, mapped);
  }
}

}  // namespace

const Functions& functions() {
  static const std::variant<Functions, std::string> loaded =
      load("libicuuc.so." U_ICU_VERSION_SHORT);
  if (auto* reason = std::get_if<std::string>(&loaded)) fail(*reason);
  return std::get<Functions>(loaded);
}

std::string lower_case(std::string_view text, const char* locale) {
  if (maps_ascii_plainly(text, locale)) return ascii_mapped(text, 'A', 'a');
  return case_mapped(functions().to_lower, text, locale);
}

std::string upper_case(std::string_view text, const char* locale) {
  if (maps_ascii_plainly(text, locale)) return ascii_mapped(text, 'a', 'A');
  return case_mapped(functions().to_upper, text, locale);
}

std::string compatibility_decomposition(char32_t c) {
  const Functions& icu = functions();
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkd = icu.nfkd_instance(&status);
  if (U_FAILURE(status)) fail("the Unicode library has no compatibility decompositions");
  // The longest decomposition (U+FDFA) takes 18 units.
  std::u16string decomposed(32, u'\0');
  const int32_t length = icu.raw_decomposition(nfkd, static_cast<UChar32>(c), decomposed.data(),
                                               length_of(decomposed.size()), &status);
  if (U_FAILURE(status) || length < 0) return {};
  decomposed.resize(static_cast<std::size_t>(length));
  return utf8_of(icu, decomposed);
}

}  // namespace mirvel::unicode_library
