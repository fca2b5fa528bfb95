#include "mirvel/pipeline.hpp"

#include <utility>

#include "mirvel/analysis.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/parser/gfm.hpp"
#include "mirvel/pipeline/folder.hpp"
#include "mirvel/pipeline/package.hpp"
#include "mirvel/pipeline/sinks.hpp"
#include "mirvel/pipeline/sources.hpp"
#include "mirvel/pipeline/stages.hpp"
#include "mirvel/reader.hpp"
#include "mirvel/writer.hpp"
#include "ooxpack/reader.hpp"
#include "ooxpack/zipper.hpp"

namespace mirvel::pipeline {
namespace {

namespace errors = ooxpack::reader::errors;

// The failure of a package the reader refuses.
Failure bad_package(const errors::ReaderError& error) {
  return package_failure(errors::debug_text(error));
}

// The source over the package that `open` gives; only the reader's own
// failures are the package's, any other goes through as it is.
template <typename Open>
ooxpack::reader::PackageReader opened(const Open& open) {
  std::variant<ooxpack::reader::PackageReader, errors::ReaderError> package = open();
  if (auto* error = std::get_if<errors::ReaderError>(&package)) throw bad_package(*error);
  return std::move(std::get<ooxpack::reader::PackageReader>(package));
}

// The blocks of `source` counted, then handed to `sink`; the counts recorded
// once every block has passed.
template <typename Source>
void counted_road(const Source& source, const BlockSink& sink) {
  analysis::AstCounts counts;
  source(counted(counts, sink));
  counts.record();
}

// A long paragraph's pieces counted as the paragraph would be, then
// written by `sink`.
parser::ParagraphPieces counted_pieces(analysis::AstCounts& counts, DocxSink& sink) {
  return {.open =
              [&counts, &sink] {
                counts.observe_top_level(velmora::Para{});
                sink.open_paragraph();
              },
          .add =
              [&counts, &sink](velmora::Inlines inlines) {
                const velmora::Block piece = velmora::Para{std::move(inlines)};
                counts.observe_top_level(piece);
                --counts.b_blocks;  // the paragraph is counted once, as it opens
                sink.add_to_paragraph(std::get<velmora::Para>(piece).content);
              },
          .close = [&sink] { sink.close_paragraph(); },
          .left_to_right = [&sink] { sink.know_paragraph_left_to_right(); }};
}

// A quote below the top level (among an item's blocks or a quote's) counted
// as the quote would be, then written by the three members of `sink`.
parser::InnerQuotePieces counted_inner_quotes(analysis::AstCounts& counts, DocxSink& sink,
                                              void (DocxSink::*open)(),
                                              void (DocxSink::*add)(const velmora::Block&),
                                              void (DocxSink::*close)()) {
  return {.open =
              [&counts, &sink, open] {
                counts.observe_top_level_children(velmora::Blocks{velmora::BlockQuote{}});
                (sink.*open)();
              },
          .add =
              [&counts, &sink, add](velmora::Blocks blocks) {
                counts.observe_top_level_children(blocks);
                for (const velmora::Block& block : blocks) (sink.*add)(block);
              },
          .close = [&sink, close] { (sink.*close)(); }};
}

// The members of DocxSink that write a list below the top level (among an
// item's blocks, or a top-level quote's) given an item at a time: the list,
// its items, its open item, and a quote among that item's blocks.
struct NestedListCalls {
  void (DocxSink::*open)(const velmora::Block&);
  void (DocxSink::*add)(const velmora::Blocks&);
  void (DocxSink::*close)();
  void (DocxSink::*open_item)();
  void (DocxSink::*add_to_item)(const velmora::Block&);
  void (DocxSink::*close_item)();
  void (DocxSink::*open_quote)();
  void (DocxSink::*add_to_quote)(const velmora::Block&);
  void (DocxSink::*close_quote)();
};

constexpr NestedListCalls ITEM_LIST = {.open = &DocxSink::open_item_list,
                                       .add = &DocxSink::add_item_list_item,
                                       .close = &DocxSink::close_item_list,
                                       .open_item = &DocxSink::open_list_item,
                                       .add_to_item = &DocxSink::add_to_list_item,
                                       .close_item = &DocxSink::close_list_item,
                                       .open_quote = &DocxSink::open_item_quote,
                                       .add_to_quote = &DocxSink::add_to_item_quote,
                                       .close_quote = &DocxSink::close_item_quote};
constexpr NestedListCalls QUOTE_LIST = {.open = &DocxSink::open_quote_list,
                                        .add = &DocxSink::add_quote_list_item,
                                        .close = &DocxSink::close_quote_list,
                                        .open_item = &DocxSink::open_quote_list_item,
                                        .add_to_item = &DocxSink::add_to_quote_list_item,
                                        .close_item = &DocxSink::close_quote_list_item,
                                        .open_quote = &DocxSink::open_quote_item_quote,
                                        .add_to_quote = &DocxSink::add_to_quote_item_quote,
                                        .close_quote = &DocxSink::close_quote_item_quote};

// A list below the top level counted as the list would be, then written by
// the `calls` of `sink`.
parser::NestedListPieces counted_nested_lists(analysis::AstCounts& counts, DocxSink& sink,
                                              const NestedListCalls& calls) {
  return {.open =
              [&counts, &sink, open = calls.open](velmora::Block list) {
                counts.observe_top_level_children(velmora::Blocks{list});
                (sink.*open)(list);
              },
          .add =
              [&counts, &sink, add = calls.add](velmora::Blocks item) {
                counts.observe_top_level_children(item);
                (sink.*add)(item);
              },
          .close = [&sink, close = calls.close] { (sink.*close)(); },
          .open_item = [&sink, open_item = calls.open_item] { (sink.*open_item)(); },
          .add_to_item =
              [&counts, &sink, add_to_item = calls.add_to_item](velmora::Blocks blocks) {
                counts.observe_top_level_children(blocks);
                for (const velmora::Block& block : blocks) (sink.*add_to_item)(block);
              },
          .close_item = [&sink, close_item = calls.close_item] { (sink.*close_item)(); },
          .item_quote = counted_inner_quotes(counts, sink, calls.open_quote, calls.add_to_quote,
                                             calls.close_quote)};
}

// A list's items counted as the list would be, then written by `sink`. The
// events of an item given a block at a time, of the top-level list's or of
// a list below it, go to the innermost item open.
parser::ListPieces counted_lists(analysis::AstCounts& counts, DocxSink& sink) {
  return {.open =
              [&counts, &sink](velmora::Block list) {
                counts.observe_top_level(list);
                sink.open_list(list);
              },
          .add =
              [&counts, &sink](velmora::Blocks item) {
                counts.observe_top_level_children(item);
                sink.add_list_item(item);
              },
          .close = [&sink] { sink.close_list(); },
          .below = counted_nested_lists(counts, sink, ITEM_LIST)};
}

// A quote's blocks counted as the quote would be, then written by `sink`.
parser::QuotePieces counted_quotes(analysis::AstCounts& counts, DocxSink& sink) {
  return {
      .open =
          [&counts, &sink] {
            counts.observe_top_level(velmora::BlockQuote{});
            sink.open_quote();
          },
      .add =
          [&counts, &sink](velmora::Blocks blocks) {
            counts.observe_top_level_children(blocks);
            for (const velmora::Block& block : blocks) sink.add_to_quote(block);
          },
      .close = [&sink] { sink.close_quote(); },
      .list = counted_nested_lists(counts, sink, QUOTE_LIST),
      .quote = counted_inner_quotes(counts, sink, &DocxSink::open_inner_quote,
                                    &DocxSink::add_to_inner_quote, &DocxSink::close_inner_quote)};
}

// A table's rows counted as the table would be, then written by `sink`.
parser::TablePieces counted_tables(analysis::AstCounts& counts, DocxSink& sink) {
  return {.open =
              [&counts, &sink](const velmora::Table& table) {
                counts.observe_top_level(table);
                sink.open_table(table);
              },
          .add =
              [&counts, &sink](velmora::Row row) {
                counts.observe_top_level_row(row);
                sink.add_table_row(row);
              },
          .close = [&sink] { sink.close_table(); }};
}

// A long note's blocks counted as the note's in its paragraph would be, then
// written by `sink`.
parser::NotePieces counted_notes(analysis::AstCounts& counts, DocxSink& sink) {
  return {.open = [&sink] { sink.open_note(); },
          .add =
              [&counts, &sink](velmora::Blocks blocks) {
                counts.observe_top_level_children(blocks);
                sink.add_to_note(blocks);
              },
          .close = [&sink] { sink.close_note(); }};
}

// A text sink that gathers the text, for the callers that need it whole.
struct AppendTo {
  std::string& text;
  void operator()(std::string_view piece) const { text += piece; }
};

}  // namespace

Package::Package(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Package::Package(Package&& other) noexcept = default;
Package& Package::operator=(Package&& other) noexcept = default;
Package::~Package() = default;

struct DocxSource::Reader {
  ooxpack::reader::PackageReader package;
};

DocxSource::DocxSource(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}
DocxSource::DocxSource(DocxSource&& other) noexcept = default;
DocxSource& DocxSource::operator=(DocxSource&& other) noexcept = default;
DocxSource::~DocxSource() = default;

namespace {

// The reader looks every element of the other parts up by its id, and finds
// the first of each.
constexpr auto LOOKED_UP = ooxpack::reader::keep::Keep::FirstOfEachId;

ooxpack::reader::Parts parts_for(DocxSource::Use use) {
  return use == DocxSource::Use::ImageNames ? ooxpack::reader::Parts::Pictures
                                            : ooxpack::reader::Parts::All;
}

}  // namespace

DocxSource DocxSource::open(io::InputFile file, Use use) {
  return DocxSource(std::make_unique<Reader>(Reader{opened([&] {
    return ooxpack::reader::PackageReader::open(
        ooxpack::reader::read_zip::ArchiveFile{file.release()}, {}, parts_for(use), LOOKED_UP);
  })}));
}

DocxSource DocxSource::open(std::string_view bytes, Use use) {
  return DocxSource(std::make_unique<Reader>(Reader{opened([&] {
    return ooxpack::reader::PackageReader::open(bytes, {}, parts_for(use), LOOKED_UP);
  })}));
}

void DocxSource::read(const ReadOptions& options, const BlockSink& sink) {
  auto error = reader::read_each(reader_->package, options, sink);
  if (error) throw bad_package(*error);
}

std::vector<std::string> DocxSource::image_names(const ReadOptions& options) {
  auto names = reader::read_images_list(reader_->package, options.media_dir, options.media_url);
  if (auto* error = std::get_if<errors::ReaderError>(&names)) throw bad_package(*error);
  return std::move(std::get<std::vector<std::string>>(names));
}

Package write_markdown(std::string_view text, const ParseOptions& parse,
                       const WriteOptions& options) {
  if (options.citation_style) {
    // Citations are numbered over the whole document: it is parsed first.
    velmora::Pandoc document = markdown_document(text, parse);
    analysis::record_pandoc(document);
    return write_document(std::move(document), options);
  }
  try {
    DocxSink sink(options, {});
    sink.start_document(options.directory);
    analysis::AstCounts counts;
    const parser::ParagraphPieces paragraphs = counted_pieces(counts, sink);
    const parser::ListPieces lists = counted_lists(counts, sink);
    const parser::TablePieces tables = counted_tables(counts, sink);
    const parser::QuotePieces quotes = counted_quotes(counts, sink);
    const parser::NotePieces notes = counted_notes(counts, sink);
    parser::parse_each_with_pieces(
        text, parse, counted(counts, [&sink](velmora::Block block) { sink.add(block); }),
        {&paragraphs, &lists, &tables, &quotes, &notes});
    counts.record();
    return std::move(sink).finish();
  } catch (const velmora::Failure&) {
    // A template that cannot be read fails before the text is parsed: the
    // statistics of the whole document are recorded all the same.
    analysis::record_pandoc(markdown_document(text, parse));
    throw;
  }
}

Package write_document(velmora::Pandoc document, const WriteOptions& options) {
  DocxSink sink(options, writer::render_citations(document, options));
  sink.start_document(options.directory);
  document_source(std::move(document), [&sink](velmora::Block block) { sink.add(block); });
  return std::move(sink).finish();
}

Package write_folder(const std::string& folder, const ParseOptions& parse,
                     const WriteOptions& options) {
  return folder_package(folder, parse, options);
}

std::vector<std::string> write_images_list(std::string_view text, const std::string& base_dir,
                                           const ParseOptions& parse) {
  writer::ImageSources sink(base_dir);
  markdown_source(text, parse, [&sink](velmora::Block block) { sink.add(block); });
  return std::move(sink).finish();
}

void read_json(DocxSource source, const ReadOptions& options, const TextSink& write) {
  JsonSink sink(write);
  // The document is read with its words joined, a stretch of words one Str,
  // and the sink writes them apart: every word and space an inline of its
  // own would take many times the memory of the text.
  ReadOptions joined = options;
  joined.join_words = true;
  counted_road([&](const BlockSink& next) { source.read(joined, next); },
               [&sink](velmora::Block block) { sink.add(block); });
  sink.finish();
}

void read_markdown(DocxSource source, const ReadOptions& options, const FormatOptions& format,
                   const TextSink& write) {
  formatter::Writer sink(format, write);
  ReadOptions joined = options;
  joined.join_words = true;
  counted_road([&](const BlockSink& next) { source.read(joined, next); },
               [&sink](velmora::Block block) { sink.add(std::move(block)); });
  std::move(sink).finish();
}

std::string read_markdown(DocxSource source, const ReadOptions& options,
                          const FormatOptions& format) {
  std::string text;
  read_markdown(std::move(source), options, format, AppendTo{text});
  return text;
}

std::vector<std::string> read_images_list(DocxSource source, const ReadOptions& options) {
  return source.image_names(options);
}

velmora::Pandoc read_document(DocxSource source, const ReadOptions& options) {
  DocumentSink sink;
  source.read(options, [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

void read_document_each(DocxSource source, const ReadOptions& options, const BlockSink& sink) {
  counted_road([&](const BlockSink& next) { source.read(options, next); }, sink);
}

velmora::Pandoc parse_markdown(std::string_view text, const ParseOptions& parse) {
  DocumentSink sink;
  parse_markdown_each(text, parse, [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

void parse_markdown_each(std::string_view text, const ParseOptions& parse, const BlockSink& sink) {
  counted_road([&](const BlockSink& next) { markdown_source(text, parse, next); }, sink);
}

velmora::Pandoc parse_json(std::string_view json) {
  velmora::Pandoc document = velmora::Pandoc::from_json(json);
  analysis::record_pandoc(document);
  return document;
}

std::string format_json(std::string_view json, const FormatOptions& format) {
  return format_document(velmora::Pandoc::from_json(json), format);
}

std::string format_document(velmora::Pandoc document, const FormatOptions& format) {
  std::string text;
  formatter::Writer sink(format, AppendTo{text});
  document_source(std::move(document),
                  [&sink](velmora::Block block) { sink.add(std::move(block)); });
  std::move(sink).finish();
  return text;
}

namespace {

// A quote below the top level (among an item's blocks or a quote's) written
// by the three members of `sink`.
parser::InnerQuotePieces quote_blocks_to(formatter::Writer& sink, void (formatter::Writer::*open)(),
                                         void (formatter::Writer::*add)(velmora::Block),
                                         void (formatter::Writer::*close)()) {
  return {.open = [&sink, open] { (sink.*open)(); },
          .add =
              [&sink, add](velmora::Blocks blocks) {
                for (velmora::Block& block : blocks) (sink.*add)(std::move(block));
              },
          .close = [&sink, close] { (sink.*close)(); }};
}

}  // namespace

void reformat(std::string_view text, const ParseOptions& parse, const FormatOptions& format,
              const TextSink& write) {
  formatter::Writer sink(format, write);
  const parser::ParagraphPieces paragraphs{
      .open = [&sink] { sink.open_paragraph(); },
      .add = [&sink](velmora::Inlines inlines) { sink.add_to_paragraph(std::move(inlines)); },
      .close = [&sink] { sink.close_paragraph(); }};
  // The events of an open item, of the top-level list's or of a list below
  // it, go to the innermost item open.
  const parser::ListPieces lists{
      .open = [&sink](const velmora::Block& list) { sink.open_list(list); },
      .add = [&sink](velmora::Blocks item) { sink.add_list_item(std::move(item)); },
      .close = [&sink] { sink.close_list(); },
      .below = {.open = [&sink](const velmora::Block& list) { sink.open_item_list(list); },
                .add = [&sink](velmora::Blocks item) { sink.add_item_list_item(std::move(item)); },
                .close = [&sink] { sink.close_item_list(); },
                .open_item = [&sink] { sink.open_list_item(); },
                .add_to_item =
                    [&sink](velmora::Blocks blocks) {
                      for (velmora::Block& block : blocks) sink.add_to_list_item(std::move(block));
                    },
                .close_item = [&sink] { sink.close_list_item(); },
                .item_quote = quote_blocks_to(sink, &formatter::Writer::open_item_quote,
                                              &formatter::Writer::add_to_item_quote,
                                              &formatter::Writer::close_item_quote)}};
  const parser::TablePieces tables{
      .open = [&sink](const velmora::Table& table) { sink.open_table(table); },
      .add = [&sink](velmora::Row row) { sink.add_table_row(std::move(row)); },
      .close = [&sink] { sink.close_table(); }};
  const parser::QuotePieces quotes{
      .open = [&sink] { sink.open_quote(); },
      .add =
          [&sink](velmora::Blocks blocks) {
            for (velmora::Block& block : blocks) sink.add_to_quote(std::move(block));
          },
      .close = [&sink] { sink.close_quote(); },
      .list = {.open = [&sink](const velmora::Block& list) { sink.open_quote_list(list); },
               .add = [&sink](velmora::Blocks item) { sink.add_quote_list_item(std::move(item)); },
               .close = [&sink] { sink.close_quote_list(); },
               .open_item = [&sink] { sink.open_quote_list_item(); },
               .add_to_item =
                   [&sink](velmora::Blocks blocks) {
                     for (velmora::Block& block : blocks) {
                       sink.add_to_quote_list_item(std::move(block));
                     }
                   },
               .close_item = [&sink] { sink.close_quote_list_item(); },
               .item_quote = quote_blocks_to(sink, &formatter::Writer::open_quote_item_quote,
                                             &formatter::Writer::add_to_quote_item_quote,
                                             &formatter::Writer::close_quote_item_quote)},
      .quote = quote_blocks_to(sink, &formatter::Writer::open_inner_quote,
                               &formatter::Writer::add_to_inner_quote,
                               &formatter::Writer::close_inner_quote)};
  const parser::NotePieces notes{
      .open = [&sink] { sink.open_note(); },
      .add = [&sink](velmora::Blocks blocks) { sink.add_to_note(std::move(blocks)); },
      .close = [&sink] { sink.close_note(); }};
  parser::parse_each_with_pieces(text, parse,
                                 [&sink](velmora::Block block) { sink.add(std::move(block)); },
                                 {&paragraphs, &lists, &tables, &quotes, &notes});
  std::move(sink).finish();
}

std::string reformat(std::string_view text, const ParseOptions& parse,
                     const FormatOptions& format) {
  std::string formatted;
  reformat(text, parse, format, AppendTo{formatted});
  return formatted;
}

std::optional<StoreFailure> store(Package package, const std::string& path) {
  auto created = io::OutputFile::create(path);
  if (auto* error = std::get_if<io::IoError>(&created)) {
    return StoreFailure{StoreFailure::Step::Create, std::move(*error), {}};
  }
  io::OutputFile& file = std::get<io::OutputFile>(created);
  if (auto error =
          ooxpack::zipper::zip(file.duplicate_descriptor(), std::move(package.parts().docx))) {
    return StoreFailure{StoreFailure::Step::Zip, {}, std::move(error->message), error->code};
  }
  if (auto error = file.commit()) {
    return StoreFailure{StoreFailure::Step::Commit, std::move(*error), {}};
  }
  return std::nullopt;
}

void release_spare_memory() {
  parser::gfm::release_spare_slabs();
}

}  // namespace mirvel::pipeline
