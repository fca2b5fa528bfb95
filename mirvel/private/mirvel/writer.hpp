#pragma once

// Pandoc documents to one DOCX model on a reference document: the user's
// template or the built-in one. The styles and theme of the reference are
// kept; its body, notes and list definitions are replaced by the converted
// documents, their footnotes and the lists they number.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvel/citer/render.hpp"
#include "mirvel/options.hpp"
#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/context.hpp"
#include "mirvel/writer/lists.hpp"
#include "mirvel/writer/notes.hpp"
#include "mirvel/writer/numbering.hpp"
#include "ooxpack/documents.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::writer {

// The styles of rendered citations: the bibliography's heading and the mark
// of a citation with no entry.
inline constexpr std::string_view HEADING_STYLE = "Heading1";
inline constexpr std::string_view MISSING_CITATION_STYLE = "MissingCitation";

// Documents with the folder their images are resolved against.
using DocumentList = std::vector<std::pair<velmora::Pandoc, std::string>>;

// The citations of one document rendered in `options.citation_style`, with
// the bibliographies "references.bib" and "references.json" of
// `options.directory`; none without a style. The document's citations are
// numbered first. Throws velmora::Failure for an unknown citation style.
citer::render::CitationResults render_citations(velmora::Pandoc& document,
                                                const WriteOptions& options);

// The citations of all documents rendered at once in `style`, with each
// folder's bibliographies taken once, in the order their folders first appear.
citer::render::CitationResults render_citations(DocumentList& documents, const std::string& style);

// Receives each body child of a write once it is converted.
using ChildSink = std::function<void(ooxpack::documents::document::DocumentChild&)>;

// Receives a paragraph of the body that comes in pieces: its property, then
// its children a piece at a time, then its end.
struct ParagraphPieceSink {
  std::function<void(const ooxpack::documents::elements::paragraph_property::ParagraphProperty&)>
      open;
  std::function<void(std::vector<ooxpack::documents::elements::paragraph::ParagraphChild>&)> add;
  std::function<void()> close;
};

// Receives a table of the body that comes a row at a time: the table
// without rows, then each row, then its end.
struct TablePieceSink {
  std::function<void(const ooxpack::documents::elements::table::Table&)> open;
  std::function<void(ooxpack::documents::elements::table_row::TableRow&)> add;
  std::function<void()> close;
};

struct PieceSinks {
  ParagraphPieceSink paragraphs;
  TablePieceSink tables;
};

// One write fed block by block: each block's body children are handed to the
// sink at once, so that neither the documents nor the model of
// the whole body need to be held. Throws velmora::Failure for an unreadable
// template.
class Writer {
 public:
  Writer(const WriteOptions& options, citer::render::CitationResults citations, ChildSink sink,
         PieceSinks pieces = {}, ooxpack::documents::PackageWriter* notes = nullptr);
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Starts the next document, whose images are resolved against `base_dir`:
  // every document but the first starts after a page break.
  void start_document(const std::string& base_dir);
  // Converts one top-level block of the current document.
  void add(const velmora::Block& block);
  // A top-level paragraph given a piece of its inlines at a time, handed to
  // the piece sink as it is converted: the pieces give the paragraph that
  // add() gives of their inlines joined. Its property waits for the first
  // piece that tells its direction, unless the paragraph is known to be
  // left to right before.
  void open_paragraph();
  void know_paragraph_left_to_right();
  void add_to_paragraph(const velmora::Inlines& inlines);
  void close_paragraph();
  // A top-level list given an item at a time, each item's children handed
  // to the sink as it is converted: the items give what add() gives of the
  // list of them all.
  void open_list(const velmora::Block& list);
  void add_list_item(const velmora::Blocks& item);
  // An item of that list given a block at a time: the blocks give what
  // add_list_item() gives of the item of them all.
  void open_list_item();
  void add_to_list_item(const velmora::Block& block);
  void close_list_item();
  // A list that is a block of that item given an item at a time: the items
  // give what add_to_list_item() gives of the list of them all. Its items
  // may come a block at a time too, and lists among their blocks so, at any
  // depth: these calls and the item's three above are those of the
  // innermost list or item open.
  void open_item_list(const velmora::Block& list);
  void add_item_list_item(const velmora::Blocks& item);
  void close_item_list();
  // A quote that is a block of the innermost item open given a block at a
  // time: the blocks give what add_to_list_item() gives of the quote of
  // them all.
  void open_item_quote();
  void add_to_item_quote(const velmora::Block& block);
  void close_item_quote();
  void close_list();
  // A top-level block quote given a block at a time, the children of each
  // handed to the sink as it is converted: the blocks give what add() gives
  // of the quote of them all.
  void open_quote();
  void add_to_quote(const velmora::Block& block);
  // A list that is a block of that quote given an item at a time: the items
  // give what add_to_quote() gives of the list of them all. An item may come
  // a block at a time, and lists among its blocks as the list does, at any
  // depth: these calls are those of the innermost list or item open.
  void open_quote_list(const velmora::Block& list);
  void add_quote_list_item(const velmora::Blocks& item);
  void open_quote_list_item();
  void add_to_quote_list_item(const velmora::Block& block);
  void close_quote_list_item();
  // A quote that is a block of the innermost item open of that list, as
  // open_item_quote() takes it.
  void open_quote_item_quote();
  void add_to_quote_item_quote(const velmora::Block& block);
  void close_quote_item_quote();
  void close_quote_list();
  // A quote that is a block of that quote given a block at a time: the
  // blocks give what add_to_quote() gives of the quote of them all.
  void open_inner_quote();
  void add_to_inner_quote(const velmora::Block& block);
  void close_inner_quote();
  void close_quote();
  // A top-level table given a row at a time, the header first, each row
  // handed to the table piece sink as it is converted: the rows give the
  // table that add() gives of them all.
  void open_table(const velmora::Table& table);
  void add_table_row(const velmora::Row& row);
  void close_table();
  // A long note of the next top-level paragraph, or piece of one, given a
  // block at a time before it, written as it comes: that paragraph's first
  // note then stands for it.
  void open_note();
  void add_to_note(const velmora::Blocks& blocks);
  void close_note();
  // Appends the bibliography and prints the citation warnings; the model
  // returned holds the lists of the write and the footnotes not written
  // into `notes` as they were converted, its body is what the sink received.
  ooxpack::documents::Docx finish() &&;

 private:
  void emit(ooxpack::documents::document::DocumentChild& child);
  // Hands on every child of `converted_` and empties it.
  void emit_converted();
  // What `write` appends of the open quote's list, marked as the quote's
  // content and handed on.
  template <typename Write>
  void in_quote(const Write& write);
  void start_pieces(bool right_to_left);

  ooxpack::documents::Docx docx_;
  ConvertContext context_;
  std::vector<ooxpack::documents::document::DocumentChild> converted_;
  bool after_table_ = false;
  std::size_t documents_ = 0;
  ChildSink sink_;
  PieceSinks pieces_;
  // The children of the paragraph in pieces, before its direction is known.
  std::vector<ooxpack::documents::elements::paragraph::ParagraphChild> held_;
  bool pieces_started_ = false;
  std::optional<ListWriter> list_;          // the list given an item at a time
  std::optional<QuoteWriter> quote_;        // the quote given a block at a time
  std::optional<ListWriter> quote_list_;    // a list of that quote given an item at a time
  std::optional<QuoteWriter> inner_quote_;  // a quote of that quote given a block at a time
  // The alignments of the table given a row at a time, and whether its
  // start is written: a table without rows writes nothing.
  std::vector<velmora::Alignment> table_alignments_;
  bool table_started_ = false;
  std::optional<NoteWriter> note_;      // the note given a block at a time
  bool paragraph_after_quote_ = false;  // as its paragraph starts after it
};

// The sources, as written, of the images that a write of the blocks fed to it
// would embed, for images that name existing files below `base_dir`, in
// document order, one entry per occurrence. Nothing is built.
class ImageSources {
 public:
  explicit ImageSources(std::string base_dir);
  ImageSources(const ImageSources&) = delete;
  ImageSources& operator=(const ImageSources&) = delete;

  void add(const velmora::Block& block);
  std::vector<std::string> finish() &&;

 private:
  ConvertContext context_;
};

// The bibliography files of a folder that exist, ".bib" before ".json".
std::vector<std::string> bibliography_files(const std::string& directory);

}  // namespace mirvel::writer
