#include "mirvel/pipeline.hpp"

#include <utility>

#include "mirvel/analysis.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/pipeline/folder.hpp"
#include "mirvel/pipeline/sinks.hpp"
#include "mirvel/pipeline/sources.hpp"
#include "mirvel/pipeline/stages.hpp"
#include "mirvel/reader.hpp"
#include "mirvel/writer.hpp"

namespace mirvel::pipeline {
namespace {

namespace errors = ooxpack::reader::errors;

[[noreturn]] void fail_to_parse(const errors::ReaderError& error) {
  const std::string text = errors::debug_text(error);
  throw PackageFailure("Failed to parse DOCX: " + text, text);
}

// The source over the package that `open` gives; every failure of opening it
// is the package's.
template <typename Open>
ooxpack::reader::PackageReader opened(const Open& open) {
  std::variant<ooxpack::reader::PackageReader, errors::ReaderError> package = [&] {
    try {
      return open();
    } catch (const std::exception& failure) {
      throw PackageFailure(failure.what(), failure.what());
    }
  }();
  if (auto* error = std::get_if<errors::ReaderError>(&package)) fail_to_parse(*error);
  return std::move(std::get<ooxpack::reader::PackageReader>(package));
}

// A failure the package reader raises itself is the package's.
template <typename Read>
auto package_read(const Read& read) {
  try {
    return read();
  } catch (const reader::PackageFault& fault) {
    throw PackageFailure(fault.what(), fault.what());
  }
}

// The blocks of `source` counted, then handed to `sink`; the counts recorded
// once every block has passed.
template <typename Source>
void counted_road(const Source& source, const BlockSink& sink) {
  analysis::AstCounts counts;
  source(counted(counts, sink));
  counts.record();
}

}  // namespace

PackageFailure::PackageFailure(const std::string& message, std::string reader_text)
    : velmora::Failure(message), reader_text_(std::move(reader_text)) {}

DocxSource::DocxSource(ooxpack::reader::PackageReader package) : package_(std::move(package)) {}

DocxSource DocxSource::open(io::InputFile file) {
  return DocxSource(opened([&] {
    return ooxpack::reader::PackageReader::open(
        ooxpack::reader::read_zip::ArchiveFile{file.release()});
  }));
}

DocxSource DocxSource::open(std::string_view bytes) {
  return DocxSource(opened([&] { return ooxpack::reader::PackageReader::open(bytes); }));
}

void DocxSource::read(const ReadOptions& options, const BlockSink& sink) {
  auto error = package_read([&] { return reader::read_each(package_, options, sink); });
  if (error) fail_to_parse(*error);
}

std::vector<std::string> DocxSource::image_names(const ReadOptions& options) {
  auto names = package_read(
      [&] { return reader::read_images_list(package_, options.media_dir, options.media_url); });
  if (auto* error = std::get_if<errors::ReaderError>(&names)) fail_to_parse(*error);
  return std::move(std::get<std::vector<std::string>>(names));
}

Package write_markdown(std::string_view text, const ParseOptions& parse,
                       const WriteOptions& options) {
  if (options.citation_style) {
    // Citations are numbered over the whole document: it is parsed first.
    velmora::Pandoc document = parse_markdown(text, parse);
    analysis::record_pandoc(document);
    return write_document(std::move(document), options);
  }
  try {
    DocxSink sink(options, {});
    sink.start_document(options.directory);
    counted_road([&](const BlockSink& next) { markdown_source(text, parse, next); },
                 [&sink](velmora::Block block) { sink.add(block); });
    return std::move(sink).finish();
  } catch (const velmora::Failure&) {
    // A template that cannot be read fails before the text is parsed: the
    // statistics of the whole document are recorded all the same.
    analysis::record_pandoc(parse_markdown(text, parse));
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

std::string read_json(DocxSource source, const ReadOptions& options) {
  const velmora::Pandoc document = read_document(std::move(source), options);
  analysis::record_pandoc(document);
  return document.to_json();
}

std::string read_markdown(DocxSource source, const ReadOptions& options,
                          const FormatOptions& format) {
  formatter::Writer sink(format);
  ReadOptions joined = options;
  joined.join_words = true;
  counted_road([&](const BlockSink& next) { source.read(joined, next); },
               [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

std::vector<std::string> read_images_list(DocxSource source, const ReadOptions& options) {
  return source.image_names(options);
}

velmora::Pandoc read_document(DocxSource source, const ReadOptions& options) {
  DocumentSink sink;
  source.read(options, [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

velmora::Pandoc parse_markdown(std::string_view text, const ParseOptions& parse) {
  DocumentSink sink;
  markdown_source(text, parse, [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

void parse_markdown_each(std::string_view text, const ParseOptions& parse,
                         const std::function<void(velmora::Block)>& sink) {
  markdown_source(text, parse, sink);
}

std::string format_json(std::string_view json, const FormatOptions& format) {
  return format_document(velmora::Pandoc::from_json(json), format);
}

std::string format_document(velmora::Pandoc document, const FormatOptions& format) {
  formatter::Writer sink(format);
  document_source(std::move(document),
                  [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

std::string reformat(std::string_view text, const ParseOptions& parse,
                     const FormatOptions& format) {
  formatter::Writer sink(format);
  markdown_source(text, parse, [&sink](velmora::Block block) { sink.add(std::move(block)); });
  return std::move(sink).finish();
}

std::optional<ooxpack::zipper::ZipError> store(Package package, io::OutputFile& file) {
  return ooxpack::zipper::zip(file.duplicate_descriptor(), std::move(package));
}

}  // namespace mirvel::pipeline
