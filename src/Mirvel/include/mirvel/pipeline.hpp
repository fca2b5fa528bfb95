#pragma once

// Every conversion job of the library, each one road: a source of top-level
// blocks (Markdown text, a DOCX package, Pandoc JSON), zero or more stages
// over them (the document statistics, citations) and a sink (a DOCX
// package, Markdown text, Pandoc JSON, an image list). Blocks stream from
// source to sink one by one; a caller that needs a whole document (the
// preview, a JSON text) gathers them at the end of the road. The command
// dispatcher and the application both run their conversions here.
//
// A failure is a velmora::Failure (or another exception) carrying the exact
// message; a package the DOCX reader refuses is a PackageFailure.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/io.hpp"
#include "mirvel/options.hpp"
#include "ooxpack/documents.hpp"
#include "ooxpack/reader.hpp"
#include "ooxpack/zipper.hpp"
#include "velmora/error.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::pipeline {

// A built package, ready to be stored.
using Package = ooxpack::documents::xml_docx::XMLDocx;

// A DOCX package that cannot be read. what() is the message of the library's
// boundary: "Failed to parse DOCX: " and the reader's error for an error the
// reader answers with, the failure's own text for one it raises while
// resolving the package's parts. reader_text() is the reader's part alone.
class PackageFailure : public velmora::Failure {
 public:
  PackageFailure(const std::string& message, std::string reader_text);
  const std::string& reader_text() const { return reader_text_; }

 private:
  std::string reader_text_;
};

// A DOCX package as a source of blocks: its other parts are read when it is
// opened, its body block by block when it is read, so that the model of the
// whole body is never held. Both fail with a PackageFailure for a package
// the reader refuses; a failure of the conversion itself goes through as it
// is, and wins over no fault of the package: the reader meets those first.
class DocxSource {
 public:
  // Over a file whose descriptor the source takes over.
  static DocxSource open(io::InputFile file);
  // Over bytes that outlive the source.
  static DocxSource open(std::string_view bytes);

  // Hands each top-level block of the body to `sink`, its pictures written
  // below `options.media_dir`. Called once.
  void read(const ReadOptions& options, const std::function<void(velmora::Block)>& sink);
  // The media names a read would write, in the order the pictures are met;
  // nothing is written. Called once, instead of read.
  std::vector<std::string> image_names(const ReadOptions& options);

 private:
  explicit DocxSource(ooxpack::reader::PackageReader package);
  ooxpack::reader::PackageReader package_;
};

// "write": Markdown text into a package, block by block, the document's
// statistics recorded. With a citation style the whole document is parsed
// first: citations are numbered over all of it.
Package write_markdown(std::string_view text, const ParseOptions& parse,
                       const WriteOptions& options);

// A document into a package, its citations rendered first when a style is
// given; its statistics are not recorded.
Package write_document(velmora::Pandoc document, const WriteOptions& options);

// "import-folder": the folder's Markdown files (mirvel/pipeline/folder.hpp)
// in one package, the statistics of all of them recorded.
Package write_folder(const std::string& folder, const ParseOptions& parse,
                     const WriteOptions& options);

// "write-images": the sources, as written, of the images of the text that
// name existing files below `base_dir`, in document order, one entry per
// occurrence.
std::vector<std::string> write_images_list(std::string_view text, const std::string& base_dir,
                                           const ParseOptions& parse);

// "read": the Pandoc JSON text of a package's document, its statistics
// recorded.
std::string read_json(DocxSource source, const ReadOptions& options);

// "read-format": the Markdown text of a package's document, its statistics
// recorded, each block written as soon as it is assembled.
std::string read_markdown(DocxSource source, const ReadOptions& options,
                          const FormatOptions& format);

// "read-images": the media names of a package's pictures.
std::vector<std::string> read_images_list(DocxSource source, const ReadOptions& options);

// A package's document, gathered whole (the application's preview).
velmora::Pandoc read_document(DocxSource source, const ReadOptions& options);

// Markdown text as a document, gathered whole (the application's preview).
velmora::Pandoc parse_markdown(std::string_view text, const ParseOptions& parse);

// Markdown text's top-level blocks, each handed to `sink` as soon as the parser gives it (the
// application's preview, shown while the rest converts).
void parse_markdown_each(std::string_view text, const ParseOptions& parse,
                         const std::function<void(velmora::Block)>& sink);

// "format": Pandoc JSON text as Markdown.
std::string format_json(std::string_view json, const FormatOptions& format);

// A document as Markdown (the application's save).
std::string format_document(velmora::Pandoc document, const FormatOptions& format);

// "reformat": Markdown text parsed and written again, block by block.
std::string reformat(std::string_view text, const ParseOptions& parse, const FormatOptions& format);

// Zips the package straight into the output file, which hands it its
// descriptor; the file is committed by the caller.
std::optional<ooxpack::zipper::ZipError> store(Package package, io::OutputFile& file);

}  // namespace mirvel::pipeline
