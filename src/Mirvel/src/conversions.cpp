#include "mirvel/conversions.hpp"

#include <string>
#include <utility>

#include "mirvel/analysis.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/reader.hpp"
#include "mirvel/telemetry/properties.hpp"
#include "mirvel/writer.hpp"
#include "mirvel/writer/folder.hpp"
#include "ooxpack/reader.hpp"
#include "ooxpack/zipper.hpp"
#include "velmora/error.hpp"

namespace mirvel::conversions {
// Each body below is the one line that calls the step's library (more for
// reformat_markdown and write_markdown, which run several steps block by
// block).

namespace {

// The value of a package read, or its ReaderError in debug form.
template <typename T>
std::variant<T, ReaderError> debug_form(
    std::variant<T, ooxpack::reader::errors::ReaderError> read) {
  if (auto* error = std::get_if<ooxpack::reader::errors::ReaderError>(&read)) {
    return ReaderError{ooxpack::reader::errors::debug_text(*error)};
  }
  return std::move(std::get<T>(read));
}

// `convert` of the package opened from the file, or the ReaderError of the
// package.
template <typename Convert>
auto read_package(io::InputFile file, Convert convert)
    -> std::variant<std::variant_alternative_t<
                        0, decltype(convert(std::declval<ooxpack::reader::PackageReader&>()))>,
                    ReaderError> {
  auto opened =
      ooxpack::reader::PackageReader::open(ooxpack::reader::read_zip::ArchiveFile{file.release()});
  if (auto* error = std::get_if<ooxpack::reader::errors::ReaderError>(&opened)) {
    return ReaderError{ooxpack::reader::errors::debug_text(*error)};
  }
  return debug_form(convert(std::get<ooxpack::reader::PackageReader>(opened)));
}

}  // namespace

std::variant<Docx, ReaderError> read_docx(std::string_view bytes) {
  return debug_form(ooxpack::reader::read_docx(bytes));
}

std::variant<velmora::Pandoc, ReaderError> read_docx_document(io::InputFile file,
                                                              const std::string& directory,
                                                              const std::string& media,
                                                              bool convert_math) {
  return read_package(std::move(file), [&](ooxpack::reader::PackageReader& package) {
    return reader::read(package, directory, media, convert_math);
  });
}

std::variant<std::string, ReaderError> read_docx_markdown(io::InputFile file,
                                                          const std::string& directory,
                                                          const std::string& media,
                                                          bool convert_math,
                                                          const formatter::Options& options) {
  return read_package(
      std::move(file),
      [&](ooxpack::reader::PackageReader& package) -> reader::PackageRead<std::string> {
        formatter::Writer writer(options);
        analysis::AstCounts counts;
        if (auto error = reader::read_each(package, directory, media, convert_math,
                                           [&](velmora::Block block) {
                                             counts.observe_top_level(block);
                                             writer.add(std::move(block));
                                           })) {
          return *error;
        }
        counts.record();
        return std::move(writer).finish();
      });
}

std::variant<std::vector<std::string>, ReaderError> read_docx_images(io::InputFile file,
                                                                     const std::string& directory,
                                                                     const std::string& media) {
  return read_package(std::move(file), [&](ooxpack::reader::PackageReader& package) {
    return reader::read_images_list(package, directory, media);
  });
}

velmora::Pandoc read_document(Docx docx, const std::string& directory, const std::string& media,
                              bool convert_math) {
  return reader::read(std::move(docx), directory, media, convert_math);
}

std::vector<std::string> read_images_list(Docx docx, const std::string& directory,
                                          const std::string& media) {
  return reader::read_images_list(std::move(docx), directory, media);
}

velmora::Pandoc parse_markdown(std::string_view text, bool preserve_html) {
  return parser::parse(text, preserve_html);
}

std::string format_markdown(velmora::Pandoc document, const formatter::Options& options) {
  return formatter::format(std::move(document), options);
}

std::string reformat_markdown(std::string_view text, bool preserve_html,
                              const formatter::Options& options) {
  formatter::Writer writer(options);
  parser::parse_each(text, preserve_html,
                     [&writer](velmora::Block block) { writer.add(std::move(block)); });
  return std::move(writer).finish();
}

velmora::Pandoc pandoc_from_json(std::string_view text) {
  return velmora::Pandoc::from_json(text);
}

std::string pandoc_to_json(const velmora::Pandoc& document) {
  return document.to_json();
}

Package write_document(velmora::Pandoc document, const std::string& directory,
                       const std::optional<std::string>& template_path, bool convert_math,
                       const std::optional<std::string>& citation_style) {
  return writer::write_package(std::move(document), directory, template_path, convert_math,
                               citation_style);
}

Package write_markdown(std::string_view text, bool preserve_html, const std::string& directory,
                       const std::optional<std::string>& template_path, bool convert_math,
                       const std::optional<std::string>& citation_style) {
  if (citation_style) {
    velmora::Pandoc document = parser::parse(text, preserve_html);
    analysis::record_pandoc(document);
    return write_document(std::move(document), directory, template_path, convert_math,
                          citation_style);
  }
  analysis::AstCounts counts;
  try {
    Package package = writer::write_markdown_package(
        text, preserve_html, directory, template_path, convert_math,
        [&counts](const velmora::Block& block) { counts.observe_top_level(block); });
    counts.record();
    return package;
  } catch (const velmora::Failure&) {
    // A template that cannot be read fails before the text is parsed: the
    // statistics of the whole document are recorded all the same.
    analysis::record_pandoc(parser::parse(text, preserve_html));
    throw;
  }
}

Docx write_folder(const std::string& folder, const std::string&,
                  const std::optional<std::string>& template_path, bool convert_math,
                  const std::optional<std::string>& citation_style, bool preserve_html) {
  return writer::write_folder(folder, template_path, convert_math, citation_style, preserve_html);
}

std::vector<std::string> write_images_list(std::string_view text, const std::string& directory,
                                           bool preserve_html) {
  return writer::write_images_list(text, directory, preserve_html);
}

Package build_package(Docx docx) {
  return std::move(docx).build();
}

std::optional<ZipError> zip_package(Package package, io::OutputFile& file) {
  if (auto error = ooxpack::zipper::zip(file.duplicate_descriptor(), std::move(package))) {
    return ZipError{error->message, error->message};
  }
  return std::nullopt;
}

void record_analysis(std::string_view key, std::string_view value) {
  telemetry::record_analysis(key, value);
}

void record_analysis_number(std::string_view key, std::uint64_t value) {
  telemetry::record_analysis_number(key, value);
}

void record_pandoc(const velmora::Pandoc& document) {
  analysis::record_pandoc(document);
}

}  // namespace mirvel::conversions
