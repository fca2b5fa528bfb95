// ICU's common library is loaded when a text outside ASCII first needs it,
// not linked: the build's library loads, one that cannot be used is named
// with its reason, its case mappings and decompositions come through its C
// interface, and the answers given for ASCII without it are ICU's own.
#include "mirvel/unicode_library.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "mirvel/unicode_text.hpp"

namespace {

namespace ul = mirvel::unicode_library;

TEST(UnicodeLibrary, TheBuildsLibraryLoadsWithEveryFunction) {
  const ul::Functions& icu = ul::functions();
  EXPECT_NE(icu.char_type, nullptr);
  EXPECT_NE(icu.raw_decomposition, nullptr);
  EXPECT_EQ(icu.char_type(U'é'), U_LOWERCASE_LETTER);
}

TEST(UnicodeLibrary, AnUnusableLibraryIsNamedWithItsReason) {
  const struct {
    const char* library;
    std::string reason;
  } rows[] = {
      {"libicuuc-absent.so.0",
       "the Unicode library cannot be loaded: libicuuc-absent.so.0: cannot open shared object "
       "file: "
       "No such file or directory"},
      // A library that loads but is not ICU.
      {"libz.so.1",
       std::string("the Unicode library libz.so.1 lacks ") + VELMORA_SYMBOL_NAME(u_charType)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.library);
    const auto loaded = ul::load(row.library);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_EQ(std::get<std::string>(loaded), row.reason);
  }
}

TEST(UnicodeLibrary, CaseMappingFollowsTheLocaleAndMayChangeTheLength) {
  const struct {
    std::string text;
    const char* locale;
    std::string lower;
    std::string upper;
  } rows[] = {
      {"", "", "", ""},
      {"Straße", "", "straße", "STRASSE"},
      {"ÉCOLE été", "fr", "école été", "ÉCOLE ÉTÉ"},
      // Turkish dotted and dotless i, by the language with either separator.
      {"Title", "tr", "title", "TİTLE"},
      {"TITLE", "tr-TR", "tıtle", "TITLE"},
      {"TITLE", "tr_TR", "tıtle", "TITLE"},
      // Root: a capital dotted I keeps its dot as a combining mark.
      {"İ", "", "i\xCC\x87", "İ"},
      {"ΣΟΦΟΣ", "", "σοφος", "ΣΟΦΟΣ"},
      // A malformed byte reads as U+FFFD.
      {"a\xFF"
       "b",
       "",
       "a\xEF\xBF\xBD"
       "b",
       "A\xEF\xBF\xBD"
       "B"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text + " / " + row.locale);
    EXPECT_EQ(ul::lower_case(row.text, row.locale), row.lower);
    EXPECT_EQ(ul::upper_case(row.text, row.locale), row.upper);
  }
}

TEST(UnicodeLibrary, CompatibilityDecompositionOfOneCodePoint) {
  const struct {
    char32_t c;
    std::string decomposed;
  } rows[] = {
      {U'²', "2"},
      {0x1D43, "a"},  // modifier letter small a
      {U'ﬁ', "fi"},
      {0x2075, "5"},                   // superscript five
      {U'a', ""},                      // no decomposition
      {U'é', "e\xCC\x81"},             // the canonical one counts too
      {0xFDFA, "صلى الله عليه وسلم"},  // the longest
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<unsigned>(row.c));
    EXPECT_EQ(ul::compatibility_decomposition(row.c), row.decomposed);
  }
}

TEST(UnicodeLibrary, AsciiAnswersGivenWithoutTheLibraryAreIcus) {
  const ul::Functions& icu = ul::functions();
  for (char32_t c = 0; c < 0x80; ++c) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    const std::string text(1, static_cast<char>(c));
    EXPECT_EQ(mirvel::unicode_text::is_white_space(c), static_cast<bool>(icu.is_white_space(c)));
    EXPECT_EQ(mirvel::unicode_text::lower_case(text), ul::lower_case(text, ""));
  }
}

}  // namespace
