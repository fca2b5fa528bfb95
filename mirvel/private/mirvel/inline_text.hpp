#pragma once

// Text-level helpers over Pandoc inlines that the DOCX reader and the DOCX
// writer share: words and spaces, the plain text of inlines, and the
// identifiers of headings, so that both give a heading the same id.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "velmora/ast.hpp"

namespace mirvel::inline_text {

// How the words of a text are kept. `Split`: each word a Str and each
// stretch of white space a Space, as Pandoc has them. `Joined`: the same
// list with every Space between two Strs joined into them as one " ", so
// that a stretch of words is one Str; the Spaces at a stretch's ends stay
// (the formatter moves those at an emphasis's edges out of it).
// `JoinedWithEdges`, for a paragraph's own list: those Spaces too are joined,
// each into the Str before it, else into the Str after it. The Markdown
// formatter writes all three alike; the joined ones take a fraction of the
// memory.
enum class Words { Split, Joined, JoinedWithEdges };

// Splits texts into words and spaces. Formulas side by side stay apart, each
// the formula it was.
// In the joined forms nothing is joined into the inlines before
// `first_joinable`: a paragraph keeps its first word and the space after it
// apart, by which a list item's task box is told.
velmora::Inlines normalize_inlines(velmora::Inlines inlines, Words words = Words::Split,
                                   std::size_t first_joinable = 0);
// The same, appended to inlines already normalised: normalising a list piece
// by piece this way gives what normalising it whole gives. `first_joinable`
// counts from the start of `out`, which may hold only the end of the list.
void append_normalized(velmora::Inlines& out, velmora::Inlines inlines, Words words = Words::Split,
                       std::size_t first_joinable = 0);

// The text of the inlines, formatting dropped.
std::string plain_text(std::span<const velmora::Inline> inlines);

// Lower-cased text of the inlines, white space as "-", only letters, digits,
// "-" and "_" kept.
std::string get_heading_id(const velmora::Inlines& inlines);

// The ids handed out to the headings of a document, each new. A numbered
// id is told by the number its base reached rather than kept, so that very
// many headings of one text hold one entry, not one each, and a base taken
// as an id is one entry too.
class HeadingIds {
 public:
  // The id of a heading whose text gives `base`: `base` itself the first
  // time, later `base` + "-" + the next number whose id no earlier heading
  // took.
  std::string next(const std::string& base);
  // Takes an id given outright, a heading's own identifier.
  void take(const std::string& id) { ids_[id].whole = true; }
  // Whether an earlier heading took the id.
  bool taken(std::string_view id) const;

 private:
  struct Id {
    // Taken as it stands: a base's first heading's, or given outright.
    bool whole = false;
    // A base a heading's text gave, and the number its headings reached:
    // every "base-n" up to it is taken, by them or, where they skipped it,
    // by an id taken whole.
    bool base = false;
    std::uint32_t count = 0;
  };
  std::map<std::string, Id, std::less<>> ids_;
};

}  // namespace mirvel::inline_text
