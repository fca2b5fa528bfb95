#include "mirvel/citer/parse.hpp"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

// The citation syntax is that of three patterns:
//   bracketed group     \[([^\[\]]*@[A-Za-z0-9_:\-./][^\[\]]*)\]
//   key of one item     (-?)@([A-Za-z0-9_:\-./]+)
//   author-in-text      @([A-Za-z0-9_][A-Za-z0-9_:\-./]*)(?:\s*\[([^\]]*)\])?
// They are matched by the hand-written scanners below rather than by a
// backtracking engine: on an unclosed "[" (or "@key [") followed by many "@"
// the engine rescans the rest of the text for every "@", which is quadratic in
// the length of a paragraph. The scanners give the same leftmost,
// non-overlapping matches in one pass.

namespace mirvel::citer::parse {
namespace {

using velmora::Block;
using velmora::Blocks;
using velmora::Citation;
using velmora::CitationMode;
using velmora::Inline;
using velmora::Inlines;

using velmora::is_ascii_alnum;

// A character of a citation key.
bool is_key_char(char c) {
  return is_ascii_alnum(c) || c == '_' || c == ':' || c == '-' || c == '.' || c == '/';
}

// A character that may begin the key of an author-in-text citation.
bool is_bare_key_start(char c) {
  return is_ascii_alnum(c) || c == '_';
}

// A byte before "@" that makes it part of a word (an e-mail address, say)
// rather than an author-in-text citation.
bool joins_word(char c) {
  return is_ascii_alnum(c) || c == '.' || c == '+' || c == '_' || c == '-';
}

std::size_t key_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_key_char(text[pos])) ++pos;
  return pos;
}

// Position of the first "@" followed by a key character, or npos.
std::size_t find_key_at(std::string_view text) {
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    if (at + 1 < text.size() && is_key_char(text[at + 1])) return at;
  }
  return std::string_view::npos;
}

struct Match {
  std::size_t begin;
  std::size_t end;
};

// The next bracketed group at or after pos: "[", no bracket inside, an "@"
// followed by a key character inside, "]".
std::optional<Match> find_bracket_group(std::string_view text, std::size_t pos) {
  std::size_t open = text.find('[', pos);
  while (open != std::string_view::npos) {
    const std::size_t next = text.find_first_of("[]", open + 1);
    if (next == std::string_view::npos) return std::nullopt;
    if (text[next] == '[') {
      open = next;
      continue;
    }
    if (find_key_at(text.substr(open + 1, next - open - 1)) != std::string_view::npos) {
      return Match{open, next + 1};
    }
    open = text.find('[', next + 1);
  }
  return std::nullopt;
}

Inline str(std::string_view text) {
  return velmora::Str{std::string(text)};
}

Inline cite(std::vector<Citation> citations, std::string_view source) {
  return velmora::Cite{std::move(citations), {str(source)}};
}

// The citation of one ";"-separated piece of a bracketed group, if it has a key.
std::optional<Citation> citation_of_item(std::string_view piece) {
  piece = unicode_text::trim_start(piece);
  const std::size_t at = find_key_at(piece);
  if (at == std::string_view::npos) return std::nullopt;
  const bool suppress = at > 0 && piece[at - 1] == '-';
  const std::size_t begin = suppress ? at - 1 : at;
  const std::size_t end = key_end(piece, at + 1);
  Citation citation;
  citation.citationId = std::string(piece.substr(at + 1, end - at - 1));
  citation.citationMode = suppress ? CitationMode::SuppressAuthor : CitationMode::NormalCitation;
  if (begin > 0) citation.citationPrefix.push_back(str(piece.substr(0, begin)));
  if (end < piece.size()) citation.citationSuffix.push_back(str(piece.substr(end)));
  return citation;
}

std::vector<Citation> citations_of_group(std::string_view inside) {
  std::vector<Citation> citations;
  std::size_t start = 0;
  while (true) {
    const std::size_t semicolon = inside.find(';', start);
    const std::string_view piece = inside.substr(start, semicolon - start);
    if (auto citation = citation_of_item(piece)) citations.push_back(std::move(*citation));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  return citations;
}

// Finds the end of the optional "[suffix]" of an author-in-text citation
// whose key ends at pos: white space, "[", anything but "]", "]". The first
// "]" at or after a position is cached in next_close, since the scan only
// moves forward.
struct BareSuffix {
  std::size_t end;
  std::optional<std::string_view> inside;
};

BareSuffix bare_suffix(std::string_view text, std::size_t pos, std::size_t& next_close) {
  const std::size_t open = text.size() - unicode_text::trim_start(text.substr(pos)).size();
  if (open >= text.size() || text[open] != '[') return {pos, std::nullopt};
  if (next_close != std::string_view::npos && next_close <= open) {
    next_close = text.find(']', open + 1);
  }
  if (next_close == std::string_view::npos) return {pos, std::nullopt};
  return {next_close + 1, text.substr(open + 1, next_close - open - 1)};
}

template <typename Item>
const Citation& citation_of(const Item& item) {
  if constexpr (std::is_same_v<Item, Citation>) {
    return item;
  } else {
    return item.get();
  }
}

// Prefix and suffix text: Str as written, Space as one space, nothing else.
std::string plain_text(const Inlines& inlines) {
  std::string text;
  for (const Inline& element : inlines) {
    if (const auto* s = std::get_if<velmora::Str>(&element)) {
      text += s->text;
    } else if (std::holds_alternative<velmora::Space>(element)) {
      text += ' ';
    }
  }
  return text;
}

template <typename List>
std::string format_cite_list(const List& citations) {
  if (citations.size() == 1 &&
      citation_of(citations[0]).citationMode == CitationMode::AuthorInText) {
    const Citation& citation = citation_of(citations[0]);
    std::string text = "@" + citation.citationId;
    const std::string suffix = plain_text(citation.citationSuffix);
    if (!suffix.empty()) {
      text += " [";
      text += unicode_text::trim(suffix);
      text += ']';
    }
    return text;
  }
  std::string text = "[";
  for (std::size_t i = 0; i < citations.size(); ++i) {
    if (i > 0) text += "; ";
    text += format_citation_item(citation_of(citations[i]));
  }
  text += ']';
  return text;
}

// An empty list takes the other one over whole: a paragraph of one long text
// is not copied element by element into a second list.
void append(Inlines& to, Inlines from) {
  if (to.empty()) {
    to = std::move(from);
    return;
  }
  for (Inline& element : from) to.push_back(std::move(element));
}

// Blocks whose inline lists or child blocks hold citations, per kind.
template <typename BlocksT, typename OnInlines>
void for_each_searched_inlines(BlocksT& blocks, const OnInlines& on_inlines) {
  for (auto& block : blocks) {
    std::visit(
        [&](auto& b) {
          using B = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<B, velmora::Plain> || std::is_same_v<B, velmora::Para> ||
                        std::is_same_v<B, velmora::Header>) {
            on_inlines(b.content);
          } else if constexpr (std::is_same_v<B, velmora::BlockQuote>) {
            for_each_searched_inlines(b.content, on_inlines);
          } else if constexpr (std::is_same_v<B, velmora::OrderedList> ||
                               std::is_same_v<B, velmora::BulletList>) {
            for (auto& item : b.items) for_each_searched_inlines(item, on_inlines);
          } else if constexpr (std::is_same_v<B, velmora::Table>) {
            for (auto& cell : *b.header) for_each_searched_inlines(cell, on_inlines);
            for (auto& row : *b.rows) {
              for (auto& cell : row) for_each_searched_inlines(cell, on_inlines);
            }
          }
        },
        block);
  }
}

}  // namespace

void process_citations(Blocks& blocks) {
  for_each_searched_inlines(blocks, [](Inlines& inlines) { process_citation_inlines(inlines); });
}

namespace {

// The inlines that process_citation_inlines reads, with the same recursion.
bool has_key_mark(const Inlines& inlines) {
  for (const Inline& element : inlines) {
    if (const auto* s = std::get_if<velmora::Str>(&element)) {
      if (s->text.find('@') != std::string::npos) return true;
    } else if (const auto* emph = std::get_if<velmora::Emph>(&element)) {
      if (has_key_mark(emph->content)) return true;
    } else if (const auto* strong = std::get_if<velmora::Strong>(&element)) {
      if (has_key_mark(strong->content)) return true;
    } else if (const auto* link = std::get_if<velmora::Link>(&element)) {
      if (has_key_mark(link->content)) return true;
    } else if (const auto* image = std::get_if<velmora::Image>(&element)) {
      if (has_key_mark(image->content)) return true;
    } else if (const auto* note = std::get_if<velmora::Note>(&element)) {
      if (has_key_marks(note->content)) return true;
    }
  }
  return false;
}

}  // namespace

bool has_key_marks(std::span<const velmora::Block> blocks) {
  bool found = false;
  for_each_searched_inlines(
      blocks, [&found](const Inlines& inlines) { found = found || has_key_mark(inlines); });
  return found;
}

void process_citation_inlines(Inlines& inlines) {
  for (Inline& element : inlines) {
    if (auto* emph = std::get_if<velmora::Emph>(&element)) {
      process_citation_inlines(emph->content);
    } else if (auto* strong = std::get_if<velmora::Strong>(&element)) {
      process_citation_inlines(strong->content);
    } else if (auto* link = std::get_if<velmora::Link>(&element)) {
      process_citation_inlines(link->content);
    } else if (auto* image = std::get_if<velmora::Image>(&element)) {
      process_citation_inlines(image->content);
    } else if (auto* note = std::get_if<velmora::Note>(&element)) {
      process_citations(note->content);
    }
  }

  Inlines grouped;
  std::string run;
  auto end_run = [&] {
    if (run.empty()) return;
    append(grouped, split_citations(run));
    run.clear();
  };
  for (Inline& element : inlines) {
    if (auto* s = std::get_if<velmora::Str>(&element)) {
      run += s->text;
      continue;
    }
    end_run();
    grouped.push_back(std::move(element));
  }
  end_run();

  Inlines result;
  for (Inline& element : grouped) {
    if (auto* s = std::get_if<velmora::Str>(&element)) {
      append(result, split_bare_citations(s->text));
    } else {
      result.push_back(std::move(element));
    }
  }
  inlines = std::move(result);
}

Inlines split_citations(std::string_view text) {
  Inlines result;
  std::size_t previous_end = 0;
  for (auto group = find_bracket_group(text, 0); group;
       group = find_bracket_group(text, group->end)) {
    if (group->begin > previous_end) {
      result.push_back(str(text.substr(previous_end, group->begin - previous_end)));
    }
    const std::string_view source = text.substr(group->begin, group->end - group->begin);
    auto citations = citations_of_group(source.substr(1, source.size() - 2));
    result.push_back(citations.empty() ? str(source) : cite(std::move(citations), source));
    previous_end = group->end;
  }
  if (previous_end < text.size()) result.push_back(str(text.substr(previous_end)));
  if (result.empty()) result.push_back(str(text));
  return result;
}

Inlines split_bare_citations(std::string_view text) {
  Inlines result;
  std::size_t accepted_end = 0;
  std::size_t next_close = 0;
  std::size_t search = 0;
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', search)) {
    if (at + 1 >= text.size() || !is_bare_key_start(text[at + 1])) {
      search = at + 1;
      continue;
    }
    const std::size_t end_of_key = key_end(text, at + 1);
    const BareSuffix suffix = bare_suffix(text, end_of_key, next_close);
    search = suffix.end;
    if (at > 0 && joins_word(text[at - 1])) continue;
    if (at > accepted_end) result.push_back(str(text.substr(accepted_end, at - accepted_end)));
    Citation citation;
    citation.citationId = std::string(text.substr(at + 1, end_of_key - at - 1));
    citation.citationMode = CitationMode::AuthorInText;
    if (suffix.inside && !suffix.inside->empty())
      citation.citationSuffix.push_back(str(*suffix.inside));
    result.push_back(cite({std::move(citation)}, text.substr(at, suffix.end - at)));
    accepted_end = suffix.end;
  }
  if (accepted_end < text.size()) result.push_back(str(text.substr(accepted_end)));
  return result;
}

void collect_from_blocks(const Blocks& blocks, std::vector<CitationRefs>& out) {
  for_each_searched_inlines(blocks,
                            [&out](const Inlines& inlines) { collect_from_inlines(inlines, out); });
}

void collect_from_inlines(const Inlines& inlines, std::vector<CitationRefs>& out) {
  for (const Inline& element : inlines) {
    if (const auto* emph = std::get_if<velmora::Emph>(&element)) {
      collect_from_inlines(emph->content, out);
    } else if (const auto* strong = std::get_if<velmora::Strong>(&element)) {
      collect_from_inlines(strong->content, out);
    } else if (const auto* link = std::get_if<velmora::Link>(&element)) {
      collect_from_inlines(link->content, out);
    } else if (const auto* image = std::get_if<velmora::Image>(&element)) {
      collect_from_inlines(image->content, out);
    } else if (const auto* note = std::get_if<velmora::Note>(&element)) {
      collect_from_blocks(note->content, out);
    } else if (const auto* c = std::get_if<velmora::Cite>(&element)) {
      out.emplace_back(c->citations->begin(), c->citations->end());
    }
  }
}

std::string format_cite(const std::vector<Citation>& citations) {
  return format_cite_list(citations);
}

std::string format_cite(const CitationRefs& citations) {
  return format_cite_list(citations);
}

std::string format_citation_item(const Citation& citation) {
  std::string text = plain_text(citation.citationPrefix);
  if (citation.citationMode == CitationMode::SuppressAuthor) text += '-';
  text += '@';
  text += citation.citationId;
  text += plain_text(citation.citationSuffix);
  return text;
}

}  // namespace mirvel::citer::parse
