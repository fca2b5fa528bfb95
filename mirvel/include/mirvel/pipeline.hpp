#pragma once

// Every conversion job of the library, each one road: a source of top-level
// blocks (Markdown text, a DOCX package, Pandoc JSON), zero or more stages
// over them (the document statistics, citations) and a sink (a DOCX
// package, Markdown text, Pandoc JSON, an image list). Blocks stream from
// source to sink one by one; a caller that needs a whole document (the
// preview, a JSON text) gathers them at the end of the road. The command
// dispatcher and the application both run their conversions here.
//
// A failure is a mirvel::Failure (or another exception) carrying the exact
// message; a package the DOCX reader refuses is a mirvel::Failure of the
// category "invalid-docx-format", whose message is "Failed to parse DOCX: "
// and the reader's error.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mirvel/io.hpp"
#include "mirvel/options.hpp"
#include "velmora/error.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::pipeline {

// A built package, ready to be stored. What it holds is the library's own
// (mirvel/pipeline/package.hpp), so that its callers see none of the DOCX
// model.
class Package {
 public:
  struct Parts;

  explicit Package(std::unique_ptr<Parts> parts);
  Package(Package&& other) noexcept;
  Package& operator=(Package&& other) noexcept;
  ~Package();

  // The parts, which only the library's own code can look into.
  Parts& parts() { return *parts_; }
  const Parts& parts() const { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// A DOCX package as a source of blocks: its other parts are read when it is
// opened, its body block by block when it is read, so that the model of the
// whole body is never held. Both fail with mirvel::package_failure for a
// package the reader refuses; a failure of the conversion itself goes through as it
// is, and wins over no fault of the package: the reader meets those first.
class DocxSource {
 public:
  // What the source is opened for: a read of the body, or its image names
  // alone, for which the package's styles, numbering and theme are not read.
  enum class Use { Read, ImageNames };

  // Over a file whose descriptor the source takes over.
  static DocxSource open(io::InputFile file, Use use = Use::Read);
  // Over bytes that outlive the source.
  static DocxSource open(std::string_view bytes, Use use = Use::Read);

  // Hands each top-level block of the body to `sink`, its pictures written
  // below `options.media_dir`. Called once.
  void read(const ReadOptions& options, const velmora::BlockSink& sink);
  // The media names a read would write, in the order the pictures are met;
  // nothing is written. Called once, instead of read; the only call on a
  // source opened for Use::ImageNames.
  std::vector<std::string> image_names(const ReadOptions& options);

  DocxSource(DocxSource&& other) noexcept;
  DocxSource& operator=(DocxSource&& other) noexcept;
  ~DocxSource();

 private:
  // The package reader, which only the library sees.
  struct Reader;
  explicit DocxSource(std::unique_ptr<Reader> reader);
  std::unique_ptr<Reader> reader_;
};

// Whether a Markdown file's bytes that cannot be text are refused: "write"
// refuses an archive and bytes with a null byte, the application opens them.
enum class BinaryInput { Refused, Accepted };

// The text of a Markdown file's bytes, measured: the analysis property
// "encoding" of the bytes recorded, the bytes decoded as UTF-8 (each invalid
// sequence one U+FFFD), then "replacement_char_count" and "b_task_list" of
// the text recorded. Refused bytes fail, "encoding" already recorded, with
// `name` + " is not a valid Markdown file (looks like a ZIP/DOCX archive)"
// or `name` + " is not a valid Markdown file (contains null bytes)".
std::string markdown_input(std::string bytes, const std::string& name, BinaryInput binary);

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

// Where a text goes, piece by piece, in order.
using TextSink = std::function<void(std::string_view)>;

// "read": the Pandoc JSON text of a package's document, handed to `write` in
// pieces as its blocks are assembled, so that the text of a long document
// is never held whole; its statistics recorded.
void read_json(DocxSource source, const ReadOptions& options, const TextSink& write);

// "read-format": the Markdown text of a package's document, its statistics
// recorded, each block written as soon as it is assembled: handed to `write`
// in pieces of about a megabyte, never held whole.
void read_markdown(DocxSource source, const ReadOptions& options, const FormatOptions& format,
                   const TextSink& write);

// The text read_markdown writes, gathered.
std::string read_markdown(DocxSource source, const ReadOptions& options,
                          const FormatOptions& format);

// "read-images": the media names of a package's pictures.
std::vector<std::string> read_images_list(DocxSource source, const ReadOptions& options);

// A package's document, gathered whole.
velmora::Pandoc read_document(DocxSource source, const ReadOptions& options);

// A package's top-level blocks, each handed to `sink` as soon as it is
// assembled, the document's statistics recorded once every block has passed
// (the application's preview, shown while the rest converts).
void read_document_each(DocxSource source, const ReadOptions& options,
                        const velmora::BlockSink& sink);

// Markdown text as a document, gathered whole, its statistics recorded (the
// application's paste).
velmora::Pandoc parse_markdown(std::string_view text, const ParseOptions& parse);

// Markdown text's top-level blocks, each handed to `sink` as soon as the
// parser gives it, the document's statistics recorded once every block has
// passed (the application's preview, shown while the rest converts).
void parse_markdown_each(std::string_view text, const ParseOptions& parse,
                         const velmora::BlockSink& sink);

// Pandoc JSON text as a document, its statistics recorded (the application's
// save).
velmora::Pandoc parse_json(std::string_view json);

// "format": Pandoc JSON text as Markdown.
std::string format_json(std::string_view json, const FormatOptions& format);

// A document as Markdown (the application's save).
std::string format_document(velmora::Pandoc document, const FormatOptions& format);

// "reformat": Markdown text parsed and written again, block by block, a
// long paragraph a piece at a time, the text handed to `write` in pieces of
// about a megabyte as it is written, never held whole.
void reformat(std::string_view text, const ParseOptions& parse, const FormatOptions& format,
              const TextSink& write);

// The text reformat writes, gathered.
std::string reformat(std::string_view text, const ParseOptions& parse, const FormatOptions& format);

// Why a package could not be stored at a path: the step that failed and its
// error.
struct StoreFailure {
  enum class Step {
    Create,  // the output file could not be created: `error`
    Zip,     // the ZIP writer failed: `zip_message`, its description, and
             // `zip_code`, the system's error number (0 when it is none)
    Commit,  // the complete file could not be put in place: `error`
  };
  Step step;
  io::IoError error;
  std::string zip_message;
  int zip_code = 0;
};

// Zips the package into a file put in place of `path` only when complete
// (io::OutputFile): nothing is left behind when a step fails.
std::optional<StoreFailure> store(Package package, const std::string& path);

// Frees what the library keeps from finished conversions for the next ones:
// the Markdown parser keeps up to 64 MiB of its trees' memory in the process
// (and 8 MiB on each thread), which spares the next parse faulting it in
// afresh. A caller that stays running, such as the application once it has
// gone quiet, calls it so that what a long document needed is not held while
// small ones follow. It frees the process's share and the calling thread's.
void release_spare_memory();

}  // namespace mirvel::pipeline
