#pragma once

// The conversion steps that the commands chain together, one function per
// step. Each forwards to the library that performs the step; a step whose
// library is not part of the build yet fails with a message that names the
// missing conversion, so that no command reports success without its work.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mirvel/formatter.hpp"
#include "mirvel/io.hpp"
#include "ooxpack/documents.hpp"
#include "velmora/pandoc.hpp"

namespace mirvel::conversions {

using Docx = ooxpack::documents::Docx;

// A built package, ready to be stored.
using Package = ooxpack::documents::xml_docx::XMLDocx;

// The failure of the DOCX package reader, in its debug form.
struct ReaderError {
  std::string debug;
};

// The failure of the ZIP writer: its display text and its debug form.
struct ZipError {
  std::string text;
  std::string debug;
};

// ooxpack::reader::read_docx over the bytes of a whole DOCX file.
std::variant<Docx, ReaderError> read_docx(std::string_view bytes);

// mirvel::reader::read: extracts the media below `directory`; the model is
// released when the document is made.
velmora::Pandoc read_document(Docx docx, const std::string& directory, const std::string& media,
                              bool convert_math);

// mirvel::reader::read_images_list.
std::vector<std::string> read_images_list(Docx docx, const std::string& directory,
                                          const std::string& media);

// read_docx then read_document (read_images_list) of a DOCX file, the body
// of the package converted block by block as it is read, so that neither the
// file's bytes nor the body's model are ever held whole.
std::variant<velmora::Pandoc, ReaderError> read_docx_document(io::InputFile file,
                                                              const std::string& directory,
                                                              const std::string& media,
                                                              bool convert_math);
// read_docx_document then format_markdown, the document's statistics
// recorded as by record_pandoc: each top-level block of the document is
// counted and written as soon as it is assembled, so the whole document is
// never held next to its text.
std::variant<std::string, ReaderError> read_docx_markdown(io::InputFile file,
                                                          const std::string& directory,
                                                          const std::string& media,
                                                          bool convert_math,
                                                          const formatter::Options& options);
std::variant<std::vector<std::string>, ReaderError> read_docx_images(io::InputFile file,
                                                                     const std::string& directory,
                                                                     const std::string& media);

// mirvel::parser::parse.
velmora::Pandoc parse_markdown(std::string_view text, bool preserve_html);

// mirvel::formatter::format.
std::string format_markdown(velmora::Pandoc document, const formatter::Options& options);

// parse_markdown, then format_markdown, block by block: each top-level block
// is written as soon as it is read, so the whole document is never held.
std::string reformat_markdown(std::string_view text, bool preserve_html,
                              const formatter::Options& options);

// velmora::Pandoc::from_json and to_json.
velmora::Pandoc pandoc_from_json(std::string_view text);
std::string pandoc_to_json(const velmora::Pandoc& document);

// mirvel::writer::write_package, the package that write and build_package
// give, written block by block: `directory` is the base folder of images and
// bibliographies.
Package write_document(velmora::Pandoc document, const std::string& directory,
                       const std::optional<std::string>& template_path, bool convert_math,
                       const std::optional<std::string>& citation_style);

// "write" of Markdown text: parse_markdown, record_pandoc and write_package
// as one pass, block by block (mirvel::writer::write_markdown_package), unless
// a citation style is given: citations are numbered over the whole document,
// which is then parsed first.
Package write_markdown(std::string_view text, bool preserve_html, const std::string& directory,
                       const std::optional<std::string>& template_path, bool convert_math,
                       const std::optional<std::string>& citation_style);

// mirvel::writer::write_folder: one DOCX model for the folder's Markdown files.
Docx write_folder(const std::string& folder, const std::string& directory,
                  const std::optional<std::string>& template_path, bool convert_math,
                  const std::optional<std::string>& citation_style, bool preserve_html);

// mirvel::writer::write_images_list.
std::vector<std::string> write_images_list(std::string_view text, const std::string& directory,
                                           bool preserve_html);

// ooxpack::documents::Docx::build.
Package build_package(Docx docx);

// ooxpack::zipper::zip straight into the output file, which hands it its
// descriptor; the file is committed by the caller.
std::optional<ZipError> zip_package(Package package, io::OutputFile& file);

// Analysis properties of the calling thread (mirvel::telemetry and
// mirvel::analysis): the input measurements and the document statistics.
void record_analysis(std::string_view key, std::string_view value);
void record_analysis_number(std::string_view key, std::uint64_t value);
void record_pandoc(const velmora::Pandoc& document);

}  // namespace mirvel::conversions
