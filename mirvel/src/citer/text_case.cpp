#include "mirvel/citer/text_case.hpp"

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <variant>

#include "loaded/collator_library.hpp"
#include "mirvel/unicode_library.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::citer::text_case {
namespace {

// Words that title case leaves in lower case inside a title: articles,
// conjunctions, short prepositions and the particles of names.
constexpr std::array<std::string_view, 48> STOP_WORDS = {
    "a",       "about",  "above",   "across", "after", "against", "along",  "among",
    "an",      "and",    "around",  "as",     "at",    "before",  "behind", "below",
    "beneath", "beside", "between", "but",    "by",    "d'",      "de",     "down",
    "during",  "for",    "from",    "in",     "into",  "nor",     "of",     "on",
    "onto",    "or",     "over",    "since",  "so",    "the",     "till",   "to",
    "up",      "upon",   "van",     "via",    "von",   "with",    "within", "yet"};

// The language's rules apply as ICU's case mappings read a locale name:
// by its language subtag, whichever separator follows it.
std::string lower(std::string_view text, std::string_view language = "") {
  return unicode_library::lower_case(text, std::string(language).c_str());
}

std::string upper(std::string_view text, std::string_view language = "") {
  return unicode_library::upper_case(text, std::string(language).c_str());
}

// The word with its first letter upper-cased; leading punctuation such as
// quotes or brackets is skipped, and letters outside the Latin script
// (Greek letters used as symbols) stay as they are.
std::string capitalize(std::string_view word) {
  std::size_t i = 0;
  while (i < word.size() && !std::isalnum(static_cast<unsigned char>(word[i])) &&
         static_cast<unsigned char>(word[i]) < 0x80) {
    ++i;
  }
  if (i >= word.size()) return std::string(word);
  std::size_t at = i;
  if (unicode_text::next_code_point(word, at) >= 0x250) return std::string(word);
  const std::size_t n = at - i;
  return std::string(word.substr(0, i)) + upper(word.substr(i, n)) +
         std::string(word.substr(i + n));
}

bool has_upper(std::string_view word) {
  return word != lower(word);
}
bool has_lower(std::string_view word) {
  return word != upper(word);
}

// An upper-case letter after the first: an acronym or a mixed-case name.
bool has_inner_upper(std::string_view word) {
  std::size_t first = first_code_point(word).size();
  return first < word.size() && has_upper(word.substr(first));
}

bool is_stop_word(std::string_view word) {
  std::string bare = lower(word);
  while (!bare.empty() && std::ispunct(static_cast<unsigned char>(bare.back())) &&
         bare.back() != '\'') {
    bare.pop_back();
  }
  return std::find(STOP_WORDS.begin(), STOP_WORDS.end(), bare) != STOP_WORDS.end();
}

bool is_english(std::string_view language) {
  return language.empty() || language.substr(0, 2) == "en";
}

// Spaces between words: the ASCII space and the no-break space.
std::size_t space_at(std::string_view text, std::size_t i) {
  if (text[i] == ' ') return 1;
  if (text.substr(i, 2) == "\xC2\xA0") return 2;
  return 0;
}

// Calls `each(word, is_first_word, follows_colon, is_last_word)` for every
// word of the pieces (frozen ones counted but not changed) and replaces it
// with the result.
template <typename Each>
void map_words(const std::vector<CasePiece>& pieces, Each each) {
  struct Word {
    std::size_t piece, start, end;
  };
  std::vector<Word> words;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const std::string& text = *pieces[p].text;
    std::size_t i = 0;
    while (i < text.size()) {
      if (std::size_t n = space_at(text, i)) {
        i += n;
        continue;
      }
      std::size_t start = i;
      while (i < text.size() && !space_at(text, i)) ++i;
      words.push_back(Word{p, start, i});
    }
  }
  std::vector<std::string> replaced(words.size());
  bool after_colon = false;
  for (std::size_t w = 0; w < words.size(); ++w) {
    std::string_view word = std::string_view(*pieces[words[w].piece].text)
                                .substr(words[w].start, words[w].end - words[w].start);
    replaced[w] = pieces[words[w].piece].frozen
                      ? std::string(word)
                      : each(word, w == 0, after_colon, w + 1 == words.size());
    after_colon = word.back() == ':' || word.back() == '?' || word.back() == '!';
  }
  // Rebuild each piece from the back so that earlier offsets stay valid.
  for (std::size_t w = words.size(); w-- > 0;) {
    std::string& text = *pieces[words[w].piece].text;
    text.replace(words[w].start, words[w].end - words[w].start, replaced[w]);
  }
}

// Title case of one word: each part between hyphens, dashes and slashes is
// capitalised, stop words and one-letter parts after a hyphen excepted.
std::string title_word(std::string_view word, bool edge) {
  // "d’Doe", "l’Égypte": an elided article stays lower case, the word after
  // it is capitalised.
  for (std::string_view apostrophe : {"'", "\xE2\x80\x99"}) {
    if (word.size() > 1 + apostrophe.size() && std::islower(static_cast<unsigned char>(word[0])) &&
        word.substr(1, apostrophe.size()) == apostrophe) {
      return std::string(word.substr(0, 1 + apostrophe.size())) +
             title_word(word.substr(1 + apostrophe.size()), true);
    }
  }
  if (has_inner_upper(word)) return std::string(word);
  if (!edge && is_stop_word(word)) return lower(word);
  std::string out;
  std::size_t start = 0;
  std::size_t i = 0;
  bool first_part = true;
  auto emit = [&](std::size_t end) {
    std::string_view part = word.substr(start, end - start);
    bool keep = !first_part && (code_point_count(part) <= 1 || is_stop_word(part));
    out += keep ? std::string(part) : capitalize(part);
    first_part = false;
  };
  while (i < word.size()) {
    std::size_t sep = 0;
    if (word[i] == '-' || word[i] == '/') sep = 1;
    if (word.substr(i, 3) == "\xE2\x80\x93" || word.substr(i, 3) == "\xE2\x80\x94") sep = 3;
    if (sep == 0) {
      ++i;
      continue;
    }
    emit(i);
    out += word.substr(i, sep);
    i += sep;
    start = i;
  }
  emit(word.size());
  return out;
}

// ICU's collator lives in its i18n library, which only citation sorting
// needs: it is loaded on the first comparison instead of with this library,
// as loading and relocating it is a good part of every process's start-up.
// The loaded functions, or null when the library or one of them is missing
// (comparisons then fall back to byte order, as without a collator).
const collator_library::Functions* collator_functions() {
  static const auto library = collator_library::load("libicui18n.so." U_ICU_VERSION_SHORT);
  return std::get_if<collator_library::Functions>(&library);
}

struct CollatorCloser {
  void operator()(UCollator* collator) const { collator_functions()->close(collator); }
};

}  // namespace

void apply(const std::vector<CasePiece>& pieces, std::string_view text_case,
           std::string_view language) {
  auto each_piece = [&](auto change) {
    for (const auto& p : pieces) {
      if (!p.frozen) *p.text = change(*p.text);
    }
  };
  if (text_case == "lowercase") {
    each_piece([&](const std::string& t) { return lower(t, language); });
  } else if (text_case == "uppercase") {
    each_piece([&](const std::string& t) { return upper(t, language); });
  } else if (text_case == "capitalize-first") {
    map_words(pieces, [](std::string_view w, bool first, bool, bool) {
      return first ? capitalize(w) : std::string(w);
    });
  } else if (text_case == "capitalize-all") {
    map_words(pieces, [](std::string_view w, bool, bool, bool) { return capitalize(w); });
  } else if (text_case == "sentence" && is_english(language)) {
    // The first word capitalised; words capitalised only by their first
    // letter lower-cased; acronyms and mixed case kept.
    map_words(pieces, [](std::string_view w, bool first, bool, bool) {
      if (has_inner_upper(w)) return std::string(w);
      return first ? capitalize(w) : lower(w);
    });
  } else if (text_case == "title" && is_english(language)) {
    map_words(pieces, [](std::string_view w, bool first, bool after_colon, bool last) {
      return title_word(w, first || after_colon || last);
    });
  }
}

int collate(std::string_view a, std::string_view b) {
  thread_local std::unique_ptr<UCollator, CollatorCloser> collator = [] {
    std::unique_ptr<UCollator, CollatorCloser> c;
    if (const collator_library::Functions* library = collator_functions()) {
      UErrorCode status = U_ZERO_ERROR;
      c.reset(library->open("", &status));  // the root collation
      if (U_FAILURE(status)) c.reset();
    }
    return c;
  }();
  if (!collator) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r =
      collator_functions()->compare(collator.get(), a.data(), static_cast<int32_t>(a.size()),
                                    b.data(), static_cast<int32_t>(b.size()), &status);
  return r == UCOL_LESS ? -1 : r == UCOL_EQUAL ? 0 : 1;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

std::string first_code_point(std::string_view text) {
  if (text.empty()) return {};
  std::size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return std::string(text.substr(0, n));
}

std::string initial_of(std::string_view word) {
  std::string first = first_code_point(word);
  std::string second = first_code_point(word.substr(first.size()));
  std::string third = first_code_point(word.substr(first.size() + second.size()));
  bool pair = has_upper(first) && has_upper(second) && has_lower(third);
  return pair ? first + lower(second) : first;
}

bool starts_lower(std::string_view word) {
  std::string first = first_code_point(word);
  return has_lower(first) && !has_upper(first);
}

}  // namespace mirvel::citer::text_case
