#pragma once

// The words of a WordprocessingML part that a reader of the document sees,
// counted, and the check that a Markdown text holds all of them: the text of
// w:t elements paragraph by paragraph (runs may split a word), deleted text,
// the alternative branch of markup-compatibility blocks and field codes
// aside. Words are the runs of letters and digits, so Markdown escapes and
// markup around them do not matter.

#include <unicode/uchar.h>

#include <map>
#include <string>
#include <string_view>

#include "mirvel/unicode_text.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace mirvel::test {

using WordCounts = std::map<std::string, std::size_t>;

inline void count_words(std::string_view text, WordCounts& counts) {
  std::string word;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t start = pos;
    const bool letter = pos < text.size() &&
                        u_isalnum(static_cast<UChar32>(unicode_text::next_code_point(text, pos)));
    if (letter) {
      word.append(text, start, pos - start);
      continue;
    }
    if (!word.empty()) ++counts[std::move(word)];
    word.clear();
    if (pos == text.size()) break;
  }
}

inline WordCounts markdown_words(std::string_view markdown) {
  WordCounts counts;
  count_words(markdown, counts);
  return counts;
}

// The visible words of one XML part of a package.
inline WordCounts visible_words(std::string_view xml) {
  namespace xr = ooxpack::reader::xml_reader;
  WordCounts counts;
  xr::EventReader reader(xml);
  std::size_t hidden_depth = 0;  // open elements whose text is not shown
  bool in_text = false;
  std::string paragraph;
  for (;;) {
    const xr::Event e = reader.next();
    if (e.kind == xr::EventKind::EndDocument || e.kind == xr::EventKind::Error) break;
    const std::string_view local = e.name.local;
    const bool hides = local == "del" || local == "moveFrom" || local == "Fallback" ||
                       local == "instrText" || local == "delText";
    if (e.kind == xr::EventKind::StartElement) {
      if (hides || hidden_depth > 0) ++hidden_depth;
      in_text = e.is_start("t");
      if (local == "tab" || local == "br") paragraph += ' ';
      // A paragraph inside another (a text box) does not run into it.
      if (local == "p") {
        count_words(paragraph, counts);
        paragraph.clear();
      }
    } else if (e.kind == xr::EventKind::EndElement) {
      if (hidden_depth > 0) --hidden_depth;
      in_text = false;
      if (local == "p") {
        count_words(paragraph, counts);
        paragraph.clear();
      }
    } else if (in_text && hidden_depth == 0) {
      paragraph += e.text;
    }
  }
  count_words(paragraph, counts);
  return counts;
}

// The words of `expected` that `markdown` holds fewer times, with how many
// are missing, as one line; empty when none is missing.
inline std::string missing_words(const WordCounts& expected, const WordCounts& markdown) {
  std::string missing;
  for (const auto& [word, count] : expected) {
    const auto found = markdown.find(word);
    const std::size_t have = found == markdown.end() ? 0 : found->second;
    if (have < count) missing += word + " x" + std::to_string(count - have) + " ";
  }
  return missing;
}

}  // namespace mirvel::test
