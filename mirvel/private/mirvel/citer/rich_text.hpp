#pragma once

// Rendered pieces of text with their formatting, the field markup they are
// read from, and the rules by which punctuation meets across them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/citer/output.hpp"
#include "mirvel/citer/text_case.hpp"

namespace mirvel::citer::processor {

using output::Formatting;

// A rendered piece: a leaf text or a list of pieces, with the formatting of
// its element, and a display mode or link target for whole blocks.
struct Piece {
  std::string text;
  std::vector<Piece> kids;
  Formatting fmt;
  std::string display;
  std::string url;
  bool leaf = false;
  bool nocase = false;            // text that text-case leaves alone
  bool quoted = false;            // set in quotes, outer or inner by nesting
  bool plain_decoration = false;  // formatting reset to normal
  bool term = false;              // a term of the locale
  bool affix = false;             // a cite's own prefix or suffix, punctuated as written
};

Piece leaf(std::string text);

bool is_empty(const Piece& p);

void append_plain(const Piece& p, std::string& out);

std::string plain(const Piece& p);

Piece group_of(std::vector<Piece> kids);

// Joins the non-empty pieces with a delimiter.
Piece join(std::vector<Piece> pieces, const std::string& delimiter);

bool is_punct(char c);

enum class Meeting { KeepBoth, DropNext, ReplacePrevious };

// What happens when the punctuation `next` follows `previous`: the same
// mark once; a colon or period after a stronger mark goes; an
// exclamation or question mark replaces a colon or semicolon.
Meeting punctuation_meeting(char previous, char next);

// The mark at `at` of `before` meets the first character of `next`: one of
// them may go by the rule above.
void meet_punctuation(std::string& before, std::size_t at, std::string& next);

// The last text of a piece, unless a closing quotation mark follows it.
std::string* last_text(Piece& p);

// A suffix after content that ends in a nested element's suffix such as
// ". ": the two marks meet across the space ("Title. " + ". " is
// "Title. "), as they would without it. A delimiter or prefix before the
// space is not a suffix of the content and is left alone.
void meet_nested_suffix(Piece& content, std::string& suffix);

// Drops the spaces at the end of a piece, whole texts of spaces included,
// up to a closing quotation mark.
void drop_trailing_spaces(Piece& content);

void collect_case_texts(Piece& p, std::vector<text_case::CasePiece>& out, bool frozen = false);

Piece rich_text(std::string_view text, bool curly_quotes = true);

bool is_space(char c);

std::vector<std::string> split_words(std::string_view text);

}  // namespace mirvel::citer::processor
