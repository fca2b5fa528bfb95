#pragma once

// What one DOCX paragraph becomes: front matter, raw HTML, code, a quotation,
// a heading, a list item, a paragraph continuing a list item or a plain
// paragraph, by the display name of its style and its numbering.

#include <optional>
#include <string>

#include "mirvel/reader/context.hpp"
#include "mirvel/reader/mapped_store.hpp"
#include "mirvel/reader/parts.hpp"

namespace mirvel::reader {

// What the bookmarks of a paragraph say: the first one that is none of the
// writer's marks names the heading; the marks tell the depth of a quote that
// starts anew and whether a heading opens a list item.
struct ParagraphBookmarks {
  std::optional<std::string> heading;
  std::uint64_t new_quote = 0;
  bool opens_item = false;

  void add(const el::paragraph::Paragraph& paragraph);
};

Part convert_paragraph(const el::paragraph::Paragraph& paragraph, ReadContext& ctx);

// Converts paragraphs whose content may come in pieces (as the package
// reader hands on a long one) so that the content is never held whole: each
// piece becomes inlines at once, and only the inlines are kept. A paragraph
// converts to what convert_paragraph makes of it whole.
class ParagraphConverter {
 public:
  explicit ParagraphConverter(ReadContext& ctx) : ctx_(ctx) {}

  // The next piece of the paragraph being read, with its properties.
  void add_piece(const el::paragraph::Paragraph& piece);
  // The part of the paragraph whose pieces came before `rest`, which holds
  // the content after them (or all of it, when no piece came); the
  // converter is then ready for the next paragraph.
  Part finish(const el::paragraph::Paragraph& rest);
  // Whether pieces of a paragraph came that no finish ended yet.
  bool pending() const { return progress_.has_value(); }

 private:
  struct Progress {
    const el::style::Style* style = nullptr;
    // The style's role takes the text as it stands: the inlines are kept as
    // converted, not yet split into words.
    bool raw = false;
    bool task_item = false;
    ParagraphBookmarks bookmarks;
    // The inlines so far: all but the last in the store, the last (which
    // the next text or formula may still join; the last two when words are
    // joined) in `last`.
    MappedStore<velmora::Inline> settled;
    velmora::Inlines last;
    // The property of the piece's last child when it was a run, which a run
    // of the next piece may continue.
    std::optional<el::run_property::RunProperty> last_run;
  };

  void add_children(Progress& progress, const el::paragraph::Paragraph& piece);

  ReadContext& ctx_;
  std::optional<Progress> progress_;
};

}  // namespace mirvel::reader
