#include "mirvel/citer/text_case.hpp"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <memory>

namespace mirvel::citer::text_case {
namespace {

constexpr std::array<std::string_view, 27> STOP_WORDS = {
    "a",   "an",   "and",  "as",  "at", "but",  "by", "down", "for", "from", "in",   "into", "nor", "of",
    "on",  "onto", "or",   "over", "so", "the", "till", "to", "up",  "via",  "with", "yet",  "v"};

std::string lower(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

// The word with its first letter upper-cased.
std::string capitalize(std::string_view word) {
  std::size_t i = 0;
  // Skip leading punctuation such as quotes or brackets.
  while (i < word.size() && !std::isalnum(static_cast<unsigned char>(word[i])) &&
         static_cast<unsigned char>(word[i]) < 0x80) {
    ++i;
  }
  if (i >= word.size()) return std::string(word);
  std::size_t n = first_code_point(word.substr(i)).size();
  return std::string(word.substr(0, i)) + upper(word.substr(i, n)) + std::string(word.substr(i + n));
}

bool has_upper(std::string_view word) { return word != lower(word); }
bool has_lower(std::string_view word) { return word != upper(word); }

bool is_stop_word(std::string_view word) {
  std::string bare = lower(word);
  while (!bare.empty() && std::ispunct(static_cast<unsigned char>(bare.back()))) bare.pop_back();
  return std::find(STOP_WORDS.begin(), STOP_WORDS.end(), bare) != STOP_WORDS.end();
}

bool is_english(std::string_view language) {
  return language.empty() || language.substr(0, 2) == "en";
}

// Calls `each(word, is_first_word, follows_colon, is_last_word)` for every
// word of the pieces and replaces it with the result.
template <typename Each>
void map_words(const std::vector<std::string*>& pieces, Each each) {
  bool first = true;
  bool after_colon = false;
  // The last word is the last of the last non-empty piece.
  std::size_t last_piece = pieces.size();
  for (std::size_t p = pieces.size(); p-- > 0;) {
    if (pieces[p]->find_first_not_of(' ') != std::string::npos) {
      last_piece = p;
      break;
    }
  }
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    std::string& text = *pieces[p];
    std::string out;
    std::size_t i = 0;
    std::size_t last_word_start = text.find_last_not_of(' ');
    if (last_word_start != std::string::npos) {
      last_word_start = text.find_last_of(' ', last_word_start);
      last_word_start = last_word_start == std::string::npos ? 0 : last_word_start + 1;
    }
    while (i < text.size()) {
      if (text[i] == ' ') {
        out += text[i++];
        continue;
      }
      std::size_t start = i;
      while (i < text.size() && text[i] != ' ') ++i;
      std::string_view word(text.data() + start, i - start);
      bool last = p == last_piece && start == last_word_start;
      out += each(word, first, after_colon, last);
      first = false;
      after_colon = word.back() == ':' || word.back() == '?' || word.back() == '!';
    }
    text = std::move(out);
  }
}

}  // namespace

void apply(const std::vector<std::string*>& pieces, std::string_view text_case, std::string_view language) {
  if (text_case == "lowercase") {
    for (auto* p : pieces) *p = lower(*p);
  } else if (text_case == "uppercase") {
    for (auto* p : pieces) *p = upper(*p);
  } else if (text_case == "capitalize-first") {
    map_words(pieces, [](std::string_view w, bool first, bool, bool) {
      return first ? capitalize(w) : std::string(w);
    });
  } else if (text_case == "capitalize-all") {
    map_words(pieces, [](std::string_view w, bool, bool, bool) { return capitalize(w); });
  } else if (text_case == "sentence" && is_english(language)) {
    bool all_upper = true;
    for (auto* p : pieces) all_upper = all_upper && !has_lower(*p);
    map_words(pieces, [all_upper](std::string_view w, bool first, bool, bool) {
      std::string word = all_upper ? lower(w) : std::string(w);
      return first ? capitalize(word) : word;
    });
  } else if (text_case == "title" && is_english(language)) {
    bool all_upper = true;
    for (auto* p : pieces) all_upper = all_upper && !has_lower(*p);
    map_words(pieces, [all_upper](std::string_view w, bool first, bool after_colon, bool last) {
      std::string word = all_upper ? lower(w) : std::string(w);
      if (has_upper(word)) return word;  // mixed or upper case stays
      if (!first && !after_colon && !last && is_stop_word(word)) return word;
      // Each part of a hyphenated word is capitalised.
      std::string out;
      std::size_t start = 0;
      for (std::size_t i = 0; i <= word.size(); ++i) {
        if (i == word.size() || word[i] == '-') {
          out += capitalize(std::string_view(word).substr(start, i - start));
          if (i < word.size()) out += '-';
          start = i + 1;
        }
      }
      return out;
    });
  }
}

int collate(std::string_view a, std::string_view b) {
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(c) : nullptr;
  }();
  if (!collator) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                             icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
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

}  // namespace mirvel::citer::text_case
