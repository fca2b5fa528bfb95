#pragma once

// What the conversions of the DOCX writer share: the style id of every role,
// found by style name in the reference document, the state of one write, and
// the list id of the paragraphs inside list items.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mirvel/citer/render.hpp"
#include "mirvel/inline_text.hpp"
#include "mirvel/writer/numbering.hpp"
#include "ooxpack/documents/elements/footnote.hpp"
#include "ooxpack/documents/elements/style.hpp"

namespace ooxpack::documents {
class PackageWriter;
}  // namespace ooxpack::documents

namespace mirvel::writer {

// The style id of each role; a role the reference document lacks is "Normal".
struct StyleMapping {
  std::string quote;
  std::string source_code;
  std::string source_code_language;
  std::string metadata;
  std::string list_paragraph;
  std::string verbatim_char;
  std::string hyperlink;
  std::string footnote_reference;
  std::string inline_math;
  std::string display_math;
  std::string raw_html;
  std::string raw_html_char;
  std::array<std::string, 6> headings;  // levels 1 to 6
};

// Each role's id, looked up by the full Unicode lower-casing of the style
// names; of two names equal after lower-casing the later style wins.
StyleMapping build_style_mapping(
    const std::vector<ooxpack::documents::elements::style::Style>& styles);

// The list id of a paragraph inside a list item that is not the item's
// first: a list whose levels show no marker, indented as the items' text.
inline constexpr std::uint64_t IN_ITEM = 1000;

// The bookmarks of the headings of one write: distinct ids, and distinct
// names. A heading without an identifier of its own is named by the id the
// DOCX reader makes from heading text, the id Markdown renderers give it, so
// that a Markdown link to "#" + that id finds its heading in the package and
// reads back unchanged.
struct HeadingBookmarks {
  std::uint64_t next_id = 0;
  inline_text::HeadingIds names;  // every name handed out
};

// The state of one write, owned by the writer and handed to every
// conversion. The first four are given when the write starts; the notes,
// images, counters and list instances span all documents of the write;
// `base_dir`, `citation_index` and `list_depth` are per document, the index
// carried on by the frame. `citation_index` is the next rendered citation to
// take from `citations`.
struct ConvertContext {
  StyleMapping style_mapping;
  ListInstances lists;
  citer::render::CitationResults citations;
  bool convert_math = true;
  std::string base_dir;
  // The notes converted, unless `footnote_package` writes each as it is.
  std::vector<ooxpack::documents::elements::footnote::Footnote> footnotes;
  ooxpack::documents::PackageWriter* footnote_package = nullptr;
  std::uint64_t footnote_count = 0;
  // A note written ahead of the paragraph that refers to it, for that
  // paragraph's first note, which stands for it: its id, and whether it
  // ended with a quote, which its place in the paragraph then tells.
  struct NoteGivenAhead {
    std::uint64_t id = 0;
    bool after_quote = false;
  };
  std::optional<NoteGivenAhead> note_given_ahead;
  // The sources of the pictures converted, kept only for a listing of them:
  // a document of many pictures would hold one for each.
  bool lists_image_sources = false;
  std::vector<std::string> image_sources;
  std::uint64_t checkbox_id = 0;
  HeadingBookmarks heading_bookmarks;
  std::uint64_t citation_index = 0;
  std::uint64_t list_depth = 0;
  bool in_note = false;           // while a note's blocks are converted
  bool after_quote = false;       // the block converted last was a quote
  std::uint64_t quote_depth = 0;  // quotes around the block being converted
  // While a prose paragraph's inlines are converted: its display formulas
  // are written displayed.
  bool display_formulas = false;
};

}  // namespace mirvel::writer
