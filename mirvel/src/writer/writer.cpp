#include "mirvel/writer.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>

#include "mirvel/citer/parse.hpp"
#include "mirvel/classifier.hpp"
#include "mirvel/failure.hpp"
#include "mirvel/io.hpp"
#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/lists.hpp"
#include "mirvel/writer/numbering.hpp"
#include "mirvel/writer/reference_parts.hpp"
#include "ooxpack/reader.hpp"
#include "velmora/error.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::paragraph::Paragraph;
using el::style::Style;
using el::style::StyleType;
using ooxpack::documents::Docx;

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A template is read as any package; the built-in reference from its parts.
Docx read_reference(const std::optional<std::string>& template_path) {
  if (!template_path) return reference_parts::read();
  auto read = io::read_file(*template_path);
  if (auto* error = std::get_if<io::IoError>(&read)) {
    throw io_failure("read template " + *template_path, *error);
  }
  auto docx = ooxpack::reader::read_docx(std::get<std::string>(read));
  if (auto* error = std::get_if<ooxpack::reader::errors::ReaderError>(&docx)) {
    throw Failure(classifier::INVALID_DOCX_FORMAT, "Failed to parse DOCX template " +
                                                       *template_path + ": " +
                                                       ooxpack::reader::errors::debug_text(*error));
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

// The reference document with the styles the conversion needs and without
// a body of its own.
Docx reference_document(const std::optional<std::string>& template_path) {
  Docx docx = read_reference(template_path);
  add_missing_styles(docx.styles().styles);
  docx.document().children = {};
  return docx;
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

citer::render::CitationResults render_citations(velmora::Pandoc& document,
                                                const WriteOptions& options) {
  if (!options.citation_style) return {};
  citer::parse::process_citations(document.blocks);
  return citer::render::render_citations(document.blocks, bibliography_files(options.directory),
                                         HEADING_STYLE, MISSING_CITATION_STYLE,
                                         *options.citation_style);
}

citer::render::CitationResults render_citations(DocumentList& documents, const std::string& style) {
  std::vector<std::string> files;
  velmora::Blocks all_blocks;
  for (auto& [document, base_dir] : documents) {
    citer::parse::process_citations(document.blocks);
    for (std::string& file : bibliography_files(base_dir)) {
      if (std::find(files.begin(), files.end(), file) == files.end())
        files.push_back(std::move(file));
    }
    all_blocks.insert(all_blocks.end(), document.blocks.begin(), document.blocks.end());
  }
  return citer::render::render_citations(all_blocks, files, HEADING_STYLE, MISSING_CITATION_STYLE,
                                         style);
}

Writer::Writer(const WriteOptions& options, citer::render::CitationResults citations,
               ChildSink sink, PieceSinks pieces, ooxpack::documents::PackageWriter* notes)
    : docx_(reference_document(options.template_path)),
      context_{.style_mapping = build_style_mapping(docx_.styles().styles),
               .lists = ListInstances(replace_numbering(docx_)),
               .citations = std::move(citations),
               .convert_math = options.convert_math,
               .footnote_package = notes},
      sink_(std::move(sink)),
      pieces_(std::move(pieces)) {}

void Writer::start_document(const std::string& base_dir) {
  if (documents_++ > 0) {
    DocumentChild separator = page_break();
    emit(separator);
  }
  context_.base_dir = base_dir;
}

// The children are converted into one list kept from block to block, so that
// a block costs no list of its own; they go once handed on. A code block's
// paragraphs and a list's items go as each is made, so that a long one is
// never held whole.
void Writer::add(const velmora::Block& block) {
  if (const auto* code = std::get_if<velmora::CodeBlock>(&block)) {
    context_.after_quote = false;
    for_each_code_paragraph(*code, context_.style_mapping,
                            [this](DocumentChild child) { emit(child); });
    return;
  }
  if (std::holds_alternative<velmora::BulletList>(block) ||
      std::holds_alternative<velmora::OrderedList>(block)) {
    context_.after_quote = false;
    append_list_block(block, context_, converted_, [this] { emit_converted(); });
    return;
  }
  append_block(block, context_, converted_);
  emit_converted();
}

void Writer::open_list(const velmora::Block& list) {
  context_.after_quote = false;
  list_.emplace(list, context_);
}

void Writer::add_list_item(const velmora::Blocks& item) {
  list_->add(item, converted_);
  emit_converted();
}

void Writer::open_list_item() {
  list_->open_item();
}

void Writer::add_to_list_item(const velmora::Block& block) {
  list_->add_to_item(block, converted_);
  emit_converted();
}

void Writer::close_list_item() {
  list_->close_item(converted_);
  emit_converted();
}

void Writer::open_item_list(const velmora::Block& list) {
  list_->open_item_list(list, converted_);
  emit_converted();
}

void Writer::add_item_list_item(const velmora::Blocks& item) {
  list_->add_item_list_item(item, converted_);
  emit_converted();
}

void Writer::close_item_list() {
  list_->close_item_list();
}

void Writer::open_item_quote() {
  list_->open_item_quote();
}

void Writer::add_to_item_quote(const velmora::Block& block) {
  list_->add_to_item_quote(block, converted_);
  emit_converted();
}

void Writer::close_item_quote() {
  list_->close_item_quote();
}

void Writer::close_list() {
  list_->close();
  list_.reset();
}

void Writer::open_quote() {
  quote_.emplace(std::exchange(context_.after_quote, false), context_);
}

void Writer::add_to_quote(const velmora::Block& block) {
  quote_->add(block, converted_);
  emit_converted();
}

// The list opens as append_block() opens a block of the quote; a list
// given while it is open is among the blocks of its innermost open item.
void Writer::open_quote_list(const velmora::Block& list) {
  if (quote_list_) return in_quote([&] { quote_list_->open_item_list(list, converted_); });
  context_.after_quote = false;
  quote_list_.emplace(list, context_);
}

void Writer::add_quote_list_item(const velmora::Blocks& item) {
  in_quote([&] {
    if (quote_list_->has_item_list()) {
      quote_list_->add_item_list_item(item, converted_);
    } else {
      quote_list_->add(item, converted_);
    }
  });
}

void Writer::open_quote_list_item() {
  quote_list_->open_item();
}

void Writer::add_to_quote_list_item(const velmora::Block& block) {
  in_quote([&] { quote_list_->add_to_item(block, converted_); });
}

void Writer::close_quote_list_item() {
  in_quote([&] { quote_list_->close_item(converted_); });
}

void Writer::open_quote_item_quote() {
  quote_list_->open_item_quote();
}

void Writer::add_to_quote_item_quote(const velmora::Block& block) {
  in_quote([&] { quote_list_->add_to_item_quote(block, converted_); });
}

void Writer::close_quote_item_quote() {
  quote_list_->close_item_quote();
}

void Writer::close_quote_list() {
  if (quote_list_->has_item_list()) return quote_list_->close_item_list();
  quote_list_->close();
  quote_list_.reset();
}

// The quote opens as QuoteWriter::add() opens a quote among its blocks.
void Writer::open_inner_quote() {
  inner_quote_.emplace(std::exchange(context_.after_quote, false), context_);
}

void Writer::add_to_inner_quote(const velmora::Block& block) {
  in_quote([&] { inner_quote_->add(block, converted_); });
}

void Writer::close_inner_quote() {
  inner_quote_->close();
  inner_quote_.reset();
}

template <typename Write>
void Writer::in_quote(const Write& write) {
  const std::size_t start = converted_.size();
  write();
  quote_->mark(converted_, start);
  emit_converted();
}

void Writer::close_quote() {
  quote_->close();
  quote_.reset();
}

void Writer::open_table(const velmora::Table& table) {
  context_.after_quote = false;
  table_alignments_ = *table.alignments;
  table_started_ = false;
}

// A row without cells is left out, as add() leaves it out; the table starts
// with its first row, after an empty paragraph when it follows a table.
void Writer::add_table_row(const velmora::Row& row) {
  if (row.empty()) return;
  el::table_row::TableRow converted = table_row(row, table_alignments_, context_);
  if (!table_started_) {
    if (after_table_) {
      DocumentChild separator = Paragraph();
      sink_(separator);
    }
    pieces_.tables.open(el::table::Table());
    table_started_ = true;
  }
  pieces_.tables.add(converted);
}

void Writer::close_table() {
  if (table_started_) {
    pieces_.tables.close();
    after_table_ = true;
  }
  table_started_ = false;
}

void Writer::emit_converted() {
  for (DocumentChild& child : converted_) emit(child);
  converted_.clear();
}

void Writer::open_paragraph() {
  context_.after_quote = false;
  after_table_ = false;
  pieces_started_ = false;
  held_.clear();
}

// A paragraph that holds no right-to-left character is left to right,
// whatever its first strong character: its pieces need not wait for one.
void Writer::know_paragraph_left_to_right() {
  if (!pieces_started_) start_pieces(false);
}

// A paragraph is right to left when its first strong character is: the
// pieces wait until one holds a strong character.
void Writer::add_to_paragraph(const velmora::Inlines& inlines) {
  ParagraphChildren children = convert_prose_piece(inlines, context_);
  if (pieces_started_) {
    pieces_.paragraphs.add(children);
    return;
  }
  held_.insert(held_.end(), std::make_move_iterator(children.begin()),
               std::make_move_iterator(children.end()));
  if (const auto direction = inlines_direction(inlines)) {
    start_pieces(*direction == unicode_text::Direction::RightToLeft);
  }
}

void Writer::close_paragraph() {
  if (!pieces_started_) start_pieces(false);
  pieces_.paragraphs.close();
}

// The note is converted in the state its paragraph's conversion would be in
// at its place: after no quote, its display formulas displayed. What it
// leaves of that state goes on at the note that stands for it, and the
// paragraph starts from the state before it.
void Writer::open_note() {
  note_.emplace(context_, false);
  paragraph_after_quote_ = std::exchange(context_.after_quote, false);
}

void Writer::add_to_note(const velmora::Blocks& blocks) {
  const bool outer = std::exchange(context_.display_formulas, true);
  note_->add(blocks);
  context_.display_formulas = outer;
}

void Writer::close_note() {
  context_.note_given_ahead = {std::move(*note_).close(), context_.after_quote};
  context_.after_quote = paragraph_after_quote_;
  note_.reset();
}

void Writer::start_pieces(bool right_to_left) {
  el::paragraph_property::ParagraphProperty property;
  if (right_to_left) property.bidi = true;
  pieces_.paragraphs.open(property);
  pieces_started_ = true;
  pieces_.paragraphs.add(held_);
  held_.clear();
}

// Hands the child on; a table right after a table gets an empty paragraph
// before it, so that the two stay apart.
void Writer::emit(DocumentChild& child) {
  const bool table = std::holds_alternative<el::table::Table>(child);
  if (table && after_table_) {
    DocumentChild separator = Paragraph();
    sink_(separator);
  }
  after_table_ = table;
  sink_(child);
}

Docx Writer::finish() && {
  for (DocumentChild& child : context_.citations.bibliography) emit(child);
  for (const std::string& warning : context_.citations.warnings) {
    std::fprintf(stderr, "Warning: %s\n", warning.c_str());
  }
  docx_.footnotes().footnotes = std::move(context_.footnotes);
  context_.lists.add_to(docx_.numberings());
  return std::move(docx_);
}

// Nothing is built: math is not converted and no reference document is read.
ImageSources::ImageSources(std::string base_dir)
    : context_{.style_mapping = build_style_mapping({}),
               .lists = ListInstances({}),
               .convert_math = false,
               .base_dir = std::move(base_dir),
               .lists_image_sources = true} {}

// A code block holds no image, and one of many lines would be converted to
// as many paragraphs for nothing.
void ImageSources::add(const velmora::Block& block) {
  if (std::holds_alternative<velmora::CodeBlock>(block)) return;
  convert_block(block, context_);
}

std::vector<std::string> ImageSources::finish() && {
  return std::move(context_.image_sources);
}

}  // namespace mirvel::writer
