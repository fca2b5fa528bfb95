#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "ooxpack/documents/comments.hpp"
#include "ooxpack/documents/content_types.hpp"
#include "ooxpack/documents/doc_props.hpp"
#include "ooxpack/documents/document.hpp"
#include "ooxpack/documents/document_rels.hpp"
#include "ooxpack/documents/endnotes.hpp"
#include "ooxpack/documents/font_table.hpp"
#include "ooxpack/documents/footnotes.hpp"
#include "ooxpack/documents/numberings.hpp"
#include "ooxpack/documents/rels.hpp"
#include "ooxpack/documents/settings.hpp"
#include "ooxpack/documents/styles.hpp"
#include "ooxpack/documents/xml_docx.hpp"

namespace ooxpack::documents {

class Docx;

// Writes a package whose body arrives one block at a time, so that the model
// of the whole body is never held: each block is prepared as `Docx::build`
// prepares the body (its pictures numbered, their bytes moved into the media,
// one file per distinct content,
// its external hyperlinks related, its comments gathered) and written into
// the document part at once. `finish` then builds the other parts of the
// package from the model, whose own body is not written.
// The relationships of the external hyperlinks of one part, (id, target):
// one for each distinct target, which every link to that target shares, so
// that a part of many links to a few targets holds a few. The n-th target
// related (from 1) has the id "rIdHyperlinkn"; each target is held once,
// packed with the others, so that a part of very many links to as many
// targets holds about their text.
class HyperlinkRelations {
 public:
  // The id of the relationship to `target`, related when it is new.
  std::string id_for(std::string_view target);
  bool empty() const { return index_of_target_.empty(); }
  // Each relationship, in the order related.
  void for_each(
      const std::function<void(std::string_view id, std::string_view target)>& take) const;
  std::vector<std::pair<std::string, std::string>> take() &&;

 private:
  // The targets in the order related, in blocks that never move, so that
  // the index's views of them stay valid.
  std::vector<std::string_view> targets_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_size_ = 0;  // of the last block
  std::size_t block_used_ = 0;
  std::unordered_map<std::string_view, std::size_t> index_of_target_;
};

class PackageWriter {
 public:
  // Where the document part's bytes wait for the ZIP writer: in the built
  // package's `document`, or in its `document_spool`, out of memory.
  enum class DocumentPart { InMemory, Spooled };

  explicit PackageWriter(DocumentPart where = DocumentPart::InMemory);

  // Prepares the block in place and writes it; the caller may then drop it.
  void add(document::DocumentChild& child);
  // A paragraph of the body written a piece at a time, its bytes those that
  // add() writes for it whole: its start and property, its children a piece
  // at a time (prepared in place as add() prepares them), its end.
  void open_paragraph(const elements::paragraph_property::ParagraphProperty& property);
  void add_to_paragraph(std::vector<elements::paragraph::ParagraphChild>& children);
  void close_paragraph();
  // A table of the body written a row at a time, its bytes those that add()
  // writes for it whole: its start (the table's rows are not written), its
  // rows one at a time (prepared in place as add() prepares them), its end.
  void open_table(const elements::table::Table& table);
  void add_table_row(elements::table_row::TableRow& row);
  void close_table();
  // Writes a footnote into the footnotes part as it comes, its bytes those
  // the part gives it, so that the notes are not held until the body ends;
  // the caller may then drop it. The pictures of the notes are numbered after
  // the body's: a note holding one, and every note after it, is held until
  // finish() instead. The notes of the `docx` given to finish() follow these.
  void add_footnote(elements::footnote::Footnote& note);
  // A footnote written a few paragraphs at a time, its bytes those that
  // add_footnote() writes for it whole (its links related as it relates
  // them), so that a long note is never held whole: its start, its
  // paragraphs, its end. Only for a note without pictures, and while no
  // note is held, as these tell.
  bool writes_notes_as_they_come() const { return held_footnotes_.empty(); }
  void open_footnote(std::uint64_t id);
  void add_to_footnote(std::vector<elements::paragraph::Paragraph>& paragraphs);
  void close_footnote();

  // The built package: the document part closed with the section properties
  // of `docx`, and every other part of `docx`, whose comments and document
  // relationships become those of the blocks written.
  xml_docx::XMLDocx finish(Docx& docx) &&;

 private:
  // The pictures related from one part: (id, media file name), each once.
  struct PartImages {
    std::vector<std::pair<std::uint64_t, std::string>> images;
    std::unordered_set<std::uint64_t> listed;
  };
  struct PrepareParts;
  void prepare(elements::paragraph::ParagraphChild& part);
  void number_picture(elements::drawing::Drawing& drawing, PartImages& part);
  std::size_t media_index(elements::pic::Pic& picture);
  // Fails: the package has room for `room` distinct pictures, and there are more.
  [[noreturn]] static void refuse_pictures(std::size_t room);
  void drain_document();
  void begin_footnotes();
  void drain_footnotes();
  void finish_numbering(Docx& docx);
  void finish_document_rels(Docx& docx);
  void finish_footnotes(Docx& docx);

  xml_docx::XMLDocx out_;
  xml_builder::Buffer document_;
  std::optional<spool::Spool> spool_;
  std::vector<elements::comment::Comment> comments_;
  PartImages body_images_;
  // The media files by a digest of their bytes, and the picture id of each.
  std::unordered_multimap<std::size_t, std::size_t> media_by_digest_;
  std::vector<std::uint64_t> media_ids_;
  HyperlinkRelations hyperlinks_;
  // The footnotes part as far as written, spooled where the document part
  // is; where its content starts, 0 before the first note is written.
  xml_builder::Buffer footnotes_;
  std::optional<spool::Spool> footnotes_spool_;
  std::size_t footnotes_content_ = 0;
  std::vector<elements::footnote::Footnote> held_footnotes_;
  std::optional<elements::footnote::FootnoteWriter> open_footnote_;
  HyperlinkRelations footnote_links_;
  std::vector<std::string> extensions_;
  std::uint64_t next_picture_ = 1;
};

// The model of one whole package. The document, styles, numbering, footnotes
// and endnotes parts are reached through accessors and replaced with the
// chained setters of the same names; the other parts are plain fields.
class Docx {
 public:
  content_types::ContentTypes content_types = content_types::ContentTypes().set_default();
  rels::Rels rels = rels::Rels().set_default();
  doc_props::DocProps doc_props;
  document_rels::DocumentRels document_rels;
  comments::Comments comments;
  settings::Settings settings;
  font_table::FontTable font_table;
  std::optional<document_rels::DocumentRels> footnote_rels;
  std::optional<std::string> theme;

  const document::Document& document() const { return document_; }
  document::Document& document() { return document_; }
  const styles::Styles& styles() const { return styles_; }
  styles::Styles& styles() { return styles_; }
  const numberings::Numberings& numberings() const { return numberings_; }
  numberings::Numberings& numberings() { return numberings_; }
  const footnotes::Footnotes& footnotes() const { return footnotes_; }
  footnotes::Footnotes& footnotes() { return footnotes_; }
  const endnotes::Endnotes& endnotes() const { return endnotes_; }
  endnotes::Endnotes& endnotes() { return endnotes_; }

  Docx document(document::Document part) &&;
  Docx styles(styles::Styles part) &&;
  Docx numberings(numberings::Numberings part) &&;
  Docx footnotes(footnotes::Footnotes part) &&;
  Docx endnotes(endnotes::Endnotes part) &&;

  // Serialises the package. Gathers the comments, numbers the pictures of the
  // body and then of the footnotes, wherever they stand in a paragraph (their
  // image bytes move into the media list; each part relates its own), and
  // gives external hyperlinks of the body and the footnotes their
  // relationship ids, in this model.
  xml_docx::XMLDocx build() &;
  // The same package; the model of the body is released as it is written.
  xml_docx::XMLDocx build() &&;

 private:
  xml_docx::XMLDocx build_package(bool release_body);

  document::Document document_;
  styles::Styles styles_;
  numberings::Numberings numberings_;
  footnotes::Footnotes footnotes_;
  endnotes::Endnotes endnotes_;
};

}  // namespace ooxpack::documents
