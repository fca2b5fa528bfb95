#include "mirvel/conversions.hpp"

#include <string>

#include "mirvel/analysis.hpp"
#include "mirvel/formatter.hpp"
#include "mirvel/parser.hpp"
#include "mirvel/telemetry.hpp"
#include "ooxpack/reader.hpp"
#include "velmora/error.hpp"

namespace mirvel::conversions {
namespace {

[[noreturn]] void not_built(std::string_view conversion) {
  throw velmora::Failure("The " + std::string(conversion) + " is not built yet");
}

}  // namespace

// Each body below calls the step's library (reformat_markdown joins two
// steps); the steps not built yet fail with not_built() instead.

std::variant<Docx, ReaderError> read_docx(std::string_view bytes) {
  auto result = ooxpack::reader::read_docx(bytes);
  if (auto* error = std::get_if<ooxpack::reader::errors::ReaderError>(&result)) {
    return ReaderError{ooxpack::reader::errors::debug_text(*error)};
  }
  return std::move(std::get<Docx>(result));
}

velmora::Pandoc read_document(const Docx&, const std::string&, const std::string&, bool) {
  not_built("DOCX to Pandoc conversion");
}

std::vector<std::string> read_images_list(const Docx&, const std::string&, const std::string&) {
  not_built("DOCX image list");
}

velmora::Pandoc parse_markdown(std::string_view text, bool preserve_html) {
  return parser::parse(text, preserve_html);
}

std::string format_markdown(velmora::Pandoc document, bool wrap, bool tight_lists,
                            bool code_backticks, bool narrow_indents) {
  return formatter::format(std::move(document),
                           {wrap, tight_lists, code_backticks, narrow_indents});
}

std::string reformat_markdown(std::string_view text, bool preserve_html, bool wrap,
                              bool tight_lists, bool code_backticks, bool narrow_indents) {
  formatter::Writer writer({wrap, tight_lists, code_backticks, narrow_indents});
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

Docx write_document(velmora::Pandoc, const std::string&, const std::optional<std::string>&, bool,
                    const std::optional<std::string>&) {
  not_built("Pandoc to DOCX conversion");
}

Docx write_folder(const std::string&, const std::string&, const std::optional<std::string>&, bool,
                  const std::optional<std::string>&, bool) {
  not_built("Markdown folder to DOCX conversion");
}

std::vector<std::string> write_images_list(std::string_view, const std::string&, bool) {
  not_built("Markdown image list");
}

Package build_package(const Docx&) {
  not_built("DOCX package builder");
}

std::variant<std::string, ZipError> zip_package(const Package&) {
  not_built("DOCX ZIP writer");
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
