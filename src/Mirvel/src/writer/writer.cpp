#include "mirvel/writer.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "mirvel/citer/parse.hpp"
#include "mirvel/io.hpp"
#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/numbering.hpp"
#include "mirvel/writer/reference_docx.hpp"
#include "ooxpack/reader.hpp"
#include "velmora/error.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::paragraph::Paragraph;
using el::style::Style;
using el::style::StyleType;
using ooxpack::documents::Docx;

constexpr std::string_view HEADING_STYLE = "Heading1";
constexpr std::string_view MISSING_CITATION_STYLE = "MissingCitation";

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

Docx read_reference(const std::optional<std::string>& template_path) {
  std::string bytes;
  if (template_path) {
    auto read = io::read_file(*template_path);
    if (auto* error = std::get_if<io::IoError>(&read)) {
      throw velmora::Failure("Failed to read template " + *template_path + ": " + error->display() +
                             " (kind: " + std::string(error->kind) + ")");
    }
    bytes = std::move(std::get<std::string>(read));
  }
  auto docx =
      ooxpack::reader::read_docx(template_path ? std::string_view(bytes) : reference_docx());
  if (auto* error = std::get_if<ooxpack::reader::errors::ReaderError>(&docx)) {
    throw velmora::Failure("Failed to parse DOCX template " + template_path.value_or("(built in)") +
                           ": " + ooxpack::reader::errors::debug_text(*error));
  }
  return std::move(std::get<Docx>(docx));
}

Style consolas_style(std::string_view id, StyleType type, std::string_view name,
                     std::string_view color) {
  Style style = Style(id, type).name(name).run_fonts(
      el::run_fonts::RunFonts().ascii("Consolas").hansi("Consolas"));
  style.run_property = std::move(style.run_property).color(color);
  return style;
}

// The styles the conversion uses that the reference document may lack, each
// added when no style has its id.
void add_missing_styles(std::vector<Style>& styles) {
  Style missing_citation =
      Style(MISSING_CITATION_STYLE, StyleType::Character).name("Missing Citation");
  missing_citation.run_property = std::move(missing_citation.run_property).color("FF0000");
  Style added[] = {
      consolas_style("SourceCodeLanguage", StyleType::Paragraph, "Source Code Language", "D99594"),
      Style("ListParagraph", StyleType::Paragraph).name("List Paragraph").next("ListParagraph"),
      consolas_style("RawHTML", StyleType::Paragraph, "Raw HTML", "00A000"),
      consolas_style("RawHTMLChar", StyleType::Character, "Raw HTML Char", "00A000"),
      std::move(missing_citation)};
  for (Style& style : added) {
    const bool present = std::any_of(styles.begin(), styles.end(), [&style](const Style& s) {
      return s.style_id == style.style_id;
    });
    if (!present) styles.push_back(std::move(style));
  }
}

Paragraph page_break() {
  return Paragraph().add_run(el::run::Run().add_break(el::br::BreakType::Page));
}

// A table right after a table gets an empty paragraph before it, so that the
// two stay apart.
void separate_tables(std::vector<DocumentChild>& body) {
  auto is_table = [](const DocumentChild& child) {
    return std::holds_alternative<el::table::Table>(child);
  };
  const auto adjacent =
      std::adjacent_find(body.begin(), body.end(),
                         [&](const auto& a, const auto& b) { return is_table(a) && is_table(b); });
  if (adjacent == body.end()) return;
  std::vector<DocumentChild> separated;
  separated.reserve(body.size() + 1);
  bool after_table = false;
  for (DocumentChild& child : body) {
    const bool table = is_table(child);
    if (table && after_table) separated.emplace_back(Paragraph());
    after_table = table;
    separated.push_back(std::move(child));
  }
  body = std::move(separated);
}

// The start number of the first ordered list whose items reach the top level
// of the body, directly or through quotes.
std::optional<std::int64_t> first_ordered_start(const velmora::Blocks& blocks) {
  for (const velmora::Block& block : blocks) {
    const auto* list = std::get_if<velmora::OrderedList>(&block);
    if (list != nullptr && !list->items.empty()) return list->attributes.start;
    const velmora::Blocks* inner = nullptr;
    if (const auto* quote = std::get_if<velmora::BlockQuote>(&block)) inner = &quote->content;
    if (const auto* div = std::get_if<velmora::Div>(&block)) inner = &div->content;
    if (inner == nullptr) continue;
    if (auto start = first_ordered_start(*inner)) return start;
  }
  return std::nullopt;
}

// An ordered list that starts elsewhere than 1 before any other ordered list
// has no decimal list to continue: the numbering gives it its own.
std::optional<std::uint64_t> continued_start(const DocumentList& documents) {
  for (const auto& [document, base_dir] : documents) {
    const auto start = first_ordered_start(document.blocks);
    if (!start) continue;
    if (*start == 1) return std::nullopt;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(*start, 0));
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> bibliography_files(const std::string& directory) {
  std::vector<std::string> files;
  for (const char* name : {"references.bib", "references.json"}) {
    const std::string path = (std::filesystem::path(directory) / name).string();
    if (path_exists(path)) files.push_back(path);
  }
  return files;
}

Docx write(velmora::Pandoc document, const std::string& directory,
           const std::optional<std::string>& template_path, bool convert_math,
           const std::optional<std::string>& citation_style) {
  citer::render::CitationResults citations;
  if (citation_style) {
    citer::parse::process_citations(document.blocks);
    citations =
        citer::render::render_citations(document.blocks, bibliography_files(directory),
                                        HEADING_STYLE, MISSING_CITATION_STYLE, *citation_style);
  }
  DocumentList documents;
  documents.emplace_back(std::move(document), directory);
  return write_impl(std::move(documents), template_path, convert_math, citations);
}

Docx write_impl(DocumentList documents, const std::optional<std::string>& template_path,
                bool convert_math, const citer::render::CitationResults& citations) {
  Docx docx = read_reference(template_path);
  add_missing_styles(docx.styles().styles);
  const StyleMapping style_mapping = build_style_mapping(docx.styles().styles);

  std::vector<el::footnote::Footnote> footnotes;
  std::vector<std::string> image_sources;
  std::uint64_t checkbox_id = 0;
  HeadingBookmarks heading_bookmarks;
  std::uint64_t citation_index = 0;
  const std::optional<std::uint64_t> list_start = continued_start(documents);
  std::vector<DocumentChild> body;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    auto& [document, base_dir] = documents[i];
    ConvertContext context{base_dir,     footnotes,   image_sources, convert_math, style_mapping,
                           citations,    checkbox_id, heading_bookmarks, citation_index};
    if (i > 0) body.emplace_back(page_break());
    // Each block is released once converted, so that the document and its
    // model are not held whole at the same time.
    for (velmora::Block& block : document.blocks) {
      for (DocumentChild& child : convert_block(block, context)) body.push_back(std::move(child));
      block = velmora::Block();
    }
    citation_index = context.citation_index;
  }
  for (const DocumentChild& child : citations.bibliography) body.push_back(child);
  for (const std::string& warning : citations.warnings) {
    std::fprintf(stderr, "Warning: %s\n", warning.c_str());
  }

  docx.document().children = std::move(body);
  docx.footnotes().footnotes = std::move(footnotes);
  const std::vector<std::uint64_t> taken = replace_numbering(docx);
  number_lists(docx, taken, list_start);
  separate_tables(docx.document().children);
  return docx;
}

}  // namespace mirvel::writer
