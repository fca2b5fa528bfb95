#pragma once

// Pandoc blocks to the body children of the DOCX model: paragraphs with their
// styles, headings with bookmarks, code, raw blocks, quotes, rules and tables.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "mirvel/unicode_text.hpp"
#include "mirvel/writer/context.hpp"
#include "mirvel/writer/inlines.hpp"
#include "ooxpack/documents/document.hpp"
#include "velmora/ast.hpp"

namespace mirvel::writer {

using ooxpack::documents::document::DocumentChild;
using Paragraphs = std::vector<ooxpack::documents::elements::paragraph::Paragraph>;

// Appends the body children of one block, in document order. Never fails.
void append_block(const velmora::Block& block, ConvertContext& context,
                  std::vector<DocumentChild>& out);

// Appends the body children of the blocks, in order.
void append_blocks(const velmora::Blocks& blocks, ConvertContext& context,
                   std::vector<DocumentChild>& out);

// A paragraph of the style holding the text in one run.
ooxpack::documents::elements::paragraph::Paragraph text_paragraph(std::string_view text,
                                                                  std::string_view style);

// Hands `paragraph` each paragraph of a code block as it is made, so that a
// long one is never held whole: the first class, when there is one, in a
// paragraph of its own, then one per line, after the trailing line feeds.
template <typename Hand>
void for_each_code_paragraph(const velmora::CodeBlock& code, const StyleMapping& styles,
                             const Hand& paragraph) {
  if (!code.attr->classes.empty()) {
    paragraph(text_paragraph(code.attr->classes.front(), styles.source_code_language));
  }
  std::string_view text = code.text;
  while (text.ends_with('\n')) text.remove_suffix(1);
  while (true) {
    const std::size_t end = text.find('\n');
    paragraph(text_paragraph(text.substr(0, end), styles.source_code));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// A block quote converted a block at a time: the children of each are
// appended as it comes, so that a long quote is never held whole. Made when
// the quote opens (`follows_quote` when the block before was a quote),
// closed when it ends.
class QuoteWriter {
 public:
  QuoteWriter(bool follows_quote, ConvertContext& context);
  void add(const velmora::Block& block, std::vector<DocumentChild>& out);
  // Marks the children from `start` on as the quote's: those of a block of
  // the quote given in pieces.
  void mark(std::vector<DocumentChild>& out, std::size_t start);
  void close();

 private:
  ConvertContext& context_;
  // The quotes around its blocks, itself included: a quote inside it (or
  // inside one of its list items) may still be open when its first child is
  // marked.
  std::uint64_t depth_;
  // Whether the quote's first child, when a block gives it, is marked as the
  // start of a new quote.
  bool follows_quote_;
};

// A table row of the cells, every cell's paragraphs justified as its column
// is aligned.
ooxpack::documents::elements::table_row::TableRow table_row(
    const velmora::Row& row, const std::vector<velmora::Alignment>& alignments,
    ConvertContext& context);

// The body children of one block, in document order. Never fails.
std::vector<DocumentChild> convert_block(const velmora::Block& block, ConvertContext& context);

// Every block converted in order, the tables among the results dropped: the
// content of a table cell or a note.
Paragraphs convert_blocks_to_paragraphs(std::span<const velmora::Block> blocks,
                                        ConvertContext& context);

// A cell of its blocks' paragraphs, one empty paragraph when they give none.
ooxpack::documents::elements::table_cell::TableCell convert_pandoc_table_cell(
    const velmora::Cell& cell, ConvertContext& context);

// The children of a paragraph's inlines, or of a piece of them, as the
// paragraph of a Para block holds them (display formulas displayed).
ParagraphChildren convert_prose_piece(const velmora::Inlines& inlines, ConvertContext& context);

// Whether a right-to-left character stands in a Str, Code or RawInline of the
// inlines, or in the content of their formatting, link and image inlines.
bool inlines_have_rtl(const velmora::Inlines& inlines);

// The direction of the first strong character met in those same places, in
// reading order; none when there is none.
std::optional<unicode_text::Direction> inlines_direction(const velmora::Inlines& inlines);

}  // namespace mirvel::writer
