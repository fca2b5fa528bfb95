#pragma once

// Text-level helpers over Pandoc inlines that the DOCX reader and the DOCX
// writer share: words and spaces, the plain text of inlines, and the
// identifiers of headings, so that both give a heading the same id.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// as an id is one entry too. Entries are packed one after another behind
// their texts and found through an open table of pointers to them: a
// document of very many headings of their own text holds some 40 bytes for
// each besides its id, where a map of strings held over a hundred.
class HeadingIds {
 public:
  // The id of a heading whose text gives `base`: `base` itself the first
  // time, later `base` + "-" + the next number whose id no earlier heading
  // took.
  std::string next(const std::string& base);
  // Takes an id given outright, a heading's own identifier.
  void take(std::string_view id) { entry(id).whole = true; }
  // Whether an earlier heading took the id.
  bool taken(std::string_view id) const;

 private:
  struct Id {
    // A base a heading's text gave, and the number its headings reached:
    // every "base-n" up to it is taken, by them or, where they skipped it,
    // by an id taken whole.
    std::uint32_t count = 0;
    bool base = false;
    // Taken as it stands: a base's first heading's, or given outright.
    bool whole = false;
  };
  // An entry: its Id and the length of its text, then the text.
  struct Entry {
    Id id;
    std::uint32_t length = 0;
    std::string_view text() const;
  };
  // Where an entry starts, in units of an entry's alignment from the start
  // of the first block, plus one; 0 is an empty slot. Blocks are numbered
  // one after another, a block holding a longer entry taking as many
  // numbers as it is blocks long, so that a place needs no more than four
  // bytes. Places run out at 16 GiB of entries.
  using Place = std::uint32_t;
  static constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 16;
  static constexpr std::size_t UNITS_PER_BLOCK = BLOCK_BYTES / alignof(Entry);

  // The entry of the text, added when it is new.
  Id& entry(std::string_view text);
  const Id* find(std::string_view text) const;
  // The slot of the text in `slots_`: its entry's, or the empty one where it
  // would go.
  std::size_t slot_of(std::string_view text) const;
  Entry* at(Place place) const;
  Place pack(std::string_view text);
  void grow();

  std::vector<std::unique_ptr<std::byte[]>> blocks_;  // null after a longer one
  std::size_t block_used_ = BLOCK_BYTES;              // of the last block
  // A power of two of slots, at most three in four of them used.
  std::vector<Place> slots_;
  std::size_t entries_ = 0;
};

}  // namespace mirvel::inline_text
