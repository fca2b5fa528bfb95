#pragma once

// The sinks of the pipeline's roads. Markdown text is formatter::Writer and
// an image list writer::ImageSources, both fed block by block; a DOCX package,
// JSON text and a whole document are the three below.

#include <optional>
#include <string>

#include "mirvel/citer/render.hpp"
#include "mirvel/options.hpp"
#include "mirvel/pipeline.hpp"
#include "mirvel/writer.hpp"
#include "ooxpack/documents.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::pipeline {

// A package written block by block: each block is converted and written into
// the document part at once, and the part waits for the ZIP writer in the
// package's spool, out of memory. Throws velmora::Failure for an unreadable
// template.
class DocxSink {
 public:
  DocxSink(const WriteOptions& options, citer::render::CitationResults citations);
  DocxSink(const DocxSink&) = delete;
  DocxSink& operator=(const DocxSink&) = delete;

  // Starts the next document (writer::Writer::start_document).
  void start_document(const std::string& base_dir);
  void add(const velmora::Block& block);
  // A long paragraph a piece at a time (writer::Writer::open_paragraph), each
  // piece written into the document part as it comes.
  void open_paragraph() { writer_.open_paragraph(); }
  void add_to_paragraph(const velmora::Inlines& inlines) { writer_.add_to_paragraph(inlines); }
  void close_paragraph() { writer_.close_paragraph(); }
  void know_paragraph_left_to_right() { writer_.know_paragraph_left_to_right(); }
  // A top-level list an item at a time (writer::Writer::open_list).
  void open_list(const velmora::Block& list) { writer_.open_list(list); }
  void add_list_item(const velmora::Blocks& item) { writer_.add_list_item(item); }
  void open_list_item() { writer_.open_list_item(); }
  void add_to_list_item(const velmora::Block& block) { writer_.add_to_list_item(block); }
  void close_list_item() { writer_.close_list_item(); }
  void open_item_list(const velmora::Block& list) { writer_.open_item_list(list); }
  void add_item_list_item(const velmora::Blocks& item) { writer_.add_item_list_item(item); }
  void close_item_list() { writer_.close_item_list(); }
  void open_item_quote() { writer_.open_item_quote(); }
  void add_to_item_quote(const velmora::Block& block) { writer_.add_to_item_quote(block); }
  void close_item_quote() { writer_.close_item_quote(); }
  void close_list() { writer_.close_list(); }
  // A top-level quote a block at a time (writer::Writer::open_quote).
  void open_quote() { writer_.open_quote(); }
  void add_to_quote(const velmora::Block& block) { writer_.add_to_quote(block); }
  void open_quote_list(const velmora::Block& list) { writer_.open_quote_list(list); }
  void add_quote_list_item(const velmora::Blocks& item) { writer_.add_quote_list_item(item); }
  void open_quote_list_item() { writer_.open_quote_list_item(); }
  void add_to_quote_list_item(const velmora::Block& block) {
    writer_.add_to_quote_list_item(block);
  }
  void close_quote_list_item() { writer_.close_quote_list_item(); }
  void open_quote_item_quote() { writer_.open_quote_item_quote(); }
  void add_to_quote_item_quote(const velmora::Block& block) {
    writer_.add_to_quote_item_quote(block);
  }
  void close_quote_item_quote() { writer_.close_quote_item_quote(); }
  void close_quote_list() { writer_.close_quote_list(); }
  void open_inner_quote() { writer_.open_inner_quote(); }
  void add_to_inner_quote(const velmora::Block& block) { writer_.add_to_inner_quote(block); }
  void close_inner_quote() { writer_.close_inner_quote(); }
  void close_quote() { writer_.close_quote(); }
  // A top-level table a row at a time (writer::Writer::open_table).
  void open_table(const velmora::Table& table) { writer_.open_table(table); }
  void add_table_row(const velmora::Row& row) { writer_.add_table_row(row); }
  void close_table() { writer_.close_table(); }
  // A long note a block at a time, ahead of its paragraph
  // (writer::Writer::open_note), written into the notes part as it comes.
  void open_note() { writer_.open_note(); }
  void add_to_note(const velmora::Blocks& blocks) { writer_.add_to_note(blocks); }
  void close_note() { writer_.close_note(); }
  Package finish() &&;

 private:
  ooxpack::documents::PackageWriter package_;
  writer::Writer writer_;
};

// The Pandoc JSON text of a document of the blocks added (no metadata, the
// default API version), handed on in pieces of about a megabyte as the
// blocks come: the text to_json gives of the document, never held whole.
// The blocks are the reader's, their words joined to save memory
// (ReadOptions::join_words); the text gives each word and space apart, as
// the document holds them split.
class JsonSink {
 public:
  explicit JsonSink(TextSink write);
  void add(const velmora::Block& block);
  void finish();

 private:
  TextSink write_;
  std::string pending_;
  std::string tail_;
  bool first_ = true;
};

// The blocks gathered into one document, for the callers that need it whole.
class DocumentSink {
 public:
  void add(velmora::Block block) { document_.blocks.push_back(std::move(block)); }
  velmora::Pandoc finish() && { return std::move(document_); }

 private:
  velmora::Pandoc document_;
};

}  // namespace mirvel::pipeline
