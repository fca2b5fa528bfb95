#include "mirvel/writer/blocks.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "mirvel/inline_text.hpp"
#include "mirvel/marks/quote_mark.hpp"
#include "mirvel/unicode_text.hpp"
#include "mirvel/writer/inlines.hpp"
#include "mirvel/writer/lists.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::paragraph::Paragraph;
using el::run::Run;
using Children = std::vector<DocumentChild>;

// A paragraph holding right-to-left text has its runs marked by their own
// text; it is right to left itself when its first strong character is.
Paragraph inline_paragraph(const velmora::Inlines& inlines, ConvertContext& context) {
  Paragraph paragraph;
  if (inlines_have_rtl(inlines)) {
    paragraph.children = convert_inlines(inlines, context);
    if (inlines_direction(inlines) == unicode_text::Direction::RightToLeft) {
      paragraph.property.bidi = true;
    }
  } else {
    paragraph.children = convert_left_to_right_inlines(inlines, context);
  }
  return paragraph;
}

// A paragraph of its inlines. Its display formulas are written displayed
// (each an m:oMathPara), which word processors centre at display size on a
// line of their own, among words too: so they read back as display math.
Paragraph prose_paragraph(const velmora::Inlines& inlines, ConvertContext& context) {
  const bool outer = std::exchange(context.display_formulas, true);
  Paragraph paragraph = inline_paragraph(inlines, context);
  context.display_formulas = outer;
  return paragraph;
}

}  // namespace

Paragraph text_paragraph(std::string_view text, std::string_view style) {
  Paragraph paragraph{{}, el::paragraph_property::ParagraphProperty().style(style)};
  append_text_run(paragraph.children, text);
  settle_runs(paragraph.children);
  return paragraph;
}

ParagraphChildren convert_prose_piece(const velmora::Inlines& inlines, ConvertContext& context) {
  const bool outer = std::exchange(context.display_formulas, true);
  ParagraphChildren children = inlines_have_rtl(inlines)
                                   ? convert_inlines(inlines, context)
                                   : convert_left_to_right_inlines(inlines, context);
  context.display_formulas = outer;
  return children;
}

namespace {

void code_block(const velmora::CodeBlock& code, const StyleMapping& styles, Children& children) {
  for_each_code_paragraph(
      code, styles, [&children](DocumentChild child) { children.push_back(std::move(child)); });
}

// One paragraph of the lines, separated by line-break runs.
void raw_block(const velmora::RawBlock& raw, const StyleMapping& styles, Children& out) {
  const bool yaml = *raw.format == "yaml";
  if (!yaml && *raw.format != "html") return;
  Paragraph paragraph;
  std::string_view text = raw.text;
  while (true) {
    const std::size_t end = text.find('\n');
    append_text_run(paragraph.children, text.substr(0, end));
    if (end == std::string_view::npos) break;
    append_line_break(paragraph.children);
    text.remove_prefix(end + 1);
  }
  settle_runs(paragraph.children);
  out.emplace_back(std::move(paragraph).style(yaml ? styles.metadata : styles.raw_html));
}

// The heading's own identifier, else the id made from its text as the DOCX
// reader makes it, unique in the write; empty for a heading whose text gives
// no id, which gets no bookmark.
std::string bookmark_name(const velmora::Header& heading, HeadingBookmarks& bookmarks) {
  if (!heading.attr->identifier.empty()) {
    bookmarks.names.take(heading.attr->identifier);
    return heading.attr->identifier;
  }
  const std::string base =
      inline_text::get_heading_id(inline_text::normalize_inlines(heading.content));
  if (base.empty()) return base;
  return bookmarks.names.next(base);
}

void header(const velmora::Header& heading, ConvertContext& context, Children& out) {
  const auto& levels = context.style_mapping.headings;
  const bool known =
      heading.level >= 1 && heading.level <= static_cast<std::int64_t>(levels.size());
  Paragraph paragraph = inline_paragraph(heading.content, context)
                            .style(known ? std::string_view(levels[heading.level - 1]) : "Normal");
  const std::string name = bookmark_name(heading, context.heading_bookmarks);
  if (!name.empty()) {
    // An empty bookmark before the text; internal links point at its name.
    const std::uint64_t id = context.heading_bookmarks.next_id++;
    paragraph.children.insert(
        paragraph.children.begin(),
        {el::bookmark_start::BookmarkStart{name, id}, el::bookmark_end::BookmarkEnd{id}});
  }
  out.emplace_back(std::move(paragraph));
}

void horizontal_rule(Children& children) {
  el::paragraph_borders::ParagraphBorder bottom(
      el::paragraph_borders::ParagraphBorderPosition::Bottom);
  bottom.size = 6;
  Paragraph line;
  line.property =
      std::move(line.property).set_borders(el::paragraph_borders::ParagraphBorders().set(bottom));
  children.emplace_back(std::move(line));
  children.emplace_back(Paragraph());
}

// The justification of a column's paragraphs; none for the default.
std::optional<ooxpack::types::alignment_type::AlignmentType> justification(
    velmora::Alignment alignment) {
  using ooxpack::types::alignment_type::AlignmentType;
  switch (alignment) {
    case velmora::Alignment::AlignLeft:
      return AlignmentType::Left;
    case velmora::Alignment::AlignRight:
      return AlignmentType::Right;
    case velmora::Alignment::AlignCenter:
      return AlignmentType::Center;
    case velmora::Alignment::AlignDefault:
      break;
  }
  return std::nullopt;
}

}  // namespace

el::table_row::TableRow table_row(const velmora::Row& row,
                                  const std::vector<velmora::Alignment>& alignments,
                                  ConvertContext& context) {
  std::vector<el::table_cell::TableCell> cells;
  cells.reserve(row.size());
  for (std::size_t column = 0; column < row.size(); ++column) {
    el::table_cell::TableCell cell = convert_pandoc_table_cell(row[column], context);
    const auto jc = column < alignments.size() ? justification(alignments[column]) : std::nullopt;
    if (jc) {
      for (auto& content : cell.children) {
        Paragraph& paragraph = std::get<Paragraph>(content);
        paragraph.property = std::move(paragraph.property).align(*jc);
      }
    }
    cells.push_back(std::move(cell));
  }
  return el::table_row::TableRow(std::move(cells));
}

namespace {

// The header row first, then the body rows, the columns' alignments on their
// cells' paragraphs; caption and widths are not used. A row without cells,
// which WordprocessingML does not allow, is left out (only documents from
// outside have one), and so is a table that is left without rows.
void table(const velmora::Table& source, ConvertContext& context, Children& out) {
  std::vector<el::table_row::TableRow> rows;
  rows.reserve(source.rows->size() + 1);
  auto add = [&](const velmora::Row& row) {
    if (!row.empty()) rows.push_back(table_row(row, *source.alignments, context));
  };
  add(*source.header);
  for (const velmora::Row& row : *source.rows) add(row);
  if (!rows.empty()) out.emplace_back(el::table::Table(std::move(rows)));
}

// How far a quote moves its content in: the indentation of the reference
// document's quote style.
constexpr std::int32_t QUOTE_INDENT = 480;
// The indentation of list text at a level, as the writer's lists have it.
constexpr std::int32_t LIST_INDENT = 480;
constexpr std::int32_t LIST_LEVEL_STEP = 720;

// Moves a paragraph of a quote one quote step in: its own indentation, or
// that of its list level, or that of the quote style it has, grows by a
// step.
void indent_for_quote(Paragraph& paragraph, const std::string& quote_style) {
  auto& indent = paragraph.property.indent;
  if (!indent) {
    indent.emplace();
    if (const auto& numbering = paragraph.property.numbering_property) {
      indent->start =
          LIST_INDENT + LIST_LEVEL_STEP * static_cast<std::int32_t>(numbering->ilvl.value_or(0));
      indent->special_indent = el::indent::SpecialIndent::hanging(LIST_INDENT);
    } else if (paragraph.property.style() == quote_style) {
      indent->start = QUOTE_INDENT;
    }
  }
  indent->start = indent->start.value_or(0) + QUOTE_INDENT;
}

// The blocks of the quote in order, as a quote given a block at a time.
void block_quote(const velmora::BlockQuote& quote, bool follows_quote, ConvertContext& context,
                 Children& out) {
  QuoteWriter writer(follows_quote, context);
  for (const velmora::Block& block : quote.content) writer.add(block, out);
  writer.close();
}

// Each line as a paragraph of its own.
void line_block(const velmora::LineBlock& lines, ConvertContext& context, Children& children) {
  for (const velmora::Inlines& line : lines.lines) {
    children.emplace_back(inline_paragraph(line, context));
  }
}

// Each term as a paragraph, followed by the blocks of its definitions.
void definition_list(const velmora::DefinitionList& list, ConvertContext& context,
                     Children& children) {
  for (const velmora::Definition& item : list.items) {
    children.emplace_back(inline_paragraph(item.term, context));
    for (const velmora::Blocks& definition : item.definitions) {
      append_blocks(definition, context, children);
    }
  }
}

// Calls `text` with the text of each Str, Code and RawInline of the inlines,
// in reading order, reaching into the content of their formatting, link and
// image inlines (a span's text does not mark the paragraph), until it returns
// true; whether it did. One visit serves every question asked of the text.
bool any_text(const velmora::Inlines& inlines, const std::function<bool(std::string_view)>& text) {
  for (const velmora::Inline& element : inlines) {
    const bool found = std::visit(
        [&](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, velmora::Str> || std::is_same_v<T, velmora::Code> ||
                        std::is_same_v<T, velmora::RawInline>) {
            return text(node.text);
          } else if constexpr (velmora::holds_inlines<T>() && !std::is_same_v<T, velmora::Span>) {
            return any_text(node.content, text);
          } else {
            return false;
          }
        },
        static_cast<const velmora::InlineVariant&>(element));
    if (found) return true;
  }
  return false;
}

}  // namespace

QuoteWriter::QuoteWriter(bool follows_quote, ConvertContext& context)
    : context_(context), depth_(++context.quote_depth), follows_quote_(follows_quote) {}

// Paragraphs of text take the quote style; every other paragraph (code,
// heading, list item, a quote inside the quote) keeps its own, moves in by
// the quote's indentation and carries the quote mark, which tells the reader
// that it stands in the quote even where it opens it; tables stay as they
// are. The first child of a quote that follows another directly is marked
// as the start of a new one.
// A list is marked an item at a time, and a quote inside the quote a block
// at a time, as those of the quote given in pieces are: the first item's or
// block's children take the new quote's bookmark before the later ones take
// theirs.
void QuoteWriter::add(const velmora::Block& block, Children& out) {
  std::size_t start = out.size();
  const auto mark_given = [&] {
    mark(out, start);
    start = out.size();
  };
  if (std::holds_alternative<velmora::BulletList>(block) ||
      std::holds_alternative<velmora::OrderedList>(block)) {
    context_.after_quote = false;
    append_list_block(block, context_, out, mark_given);
    return;
  }
  if (const auto* quote = std::get_if<velmora::BlockQuote>(&block)) {
    QuoteWriter inner(std::exchange(context_.after_quote, false), context_);
    for (const velmora::Block& inner_block : quote->content) {
      inner.add(inner_block, out);
      mark_given();
    }
    inner.close();
    return;
  }
  append_block(block, context_, out);
  mark(out, start);
}

void QuoteWriter::mark(Children& out, std::size_t start) {
  if (start == out.size()) return;
  if (std::exchange(follows_quote_, false)) {
    if (auto* first = std::get_if<Paragraph>(&out[start])) {
      marks::quote_mark::mark_new_quote(*first, depth_, context_.heading_bookmarks.next_id++);
    }
  }
  const std::string& quote_style = context_.style_mapping.quote;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (auto* paragraph = std::get_if<Paragraph>(&out[i])) {
      if (!paragraph->property.style() && !paragraph->property.numbering_property) {
        paragraph->property = std::move(paragraph->property).style(quote_style);
      } else {
        indent_for_quote(*paragraph, quote_style);
        marks::quote_mark::mark(paragraph->property);
      }
    }
  }
}

void QuoteWriter::close() {
  --context_.quote_depth;
  context_.after_quote = true;
}

void append_block(const velmora::Block& block, ConvertContext& context, Children& out) {
  const bool follows_quote = std::exchange(context.after_quote, false);
  std::visit(
      [&](const auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, velmora::Plain> || std::is_same_v<T, velmora::Para>) {
          out.emplace_back(prose_paragraph(node.content, context));
        } else if constexpr (std::is_same_v<T, velmora::CodeBlock>) {
          code_block(node, context.style_mapping, out);
        } else if constexpr (std::is_same_v<T, velmora::RawBlock>) {
          raw_block(node, context.style_mapping, out);
        } else if constexpr (std::is_same_v<T, velmora::BlockQuote>) {
          block_quote(node, follows_quote, context, out);
        } else if constexpr (std::is_same_v<T, velmora::OrderedList> ||
                             std::is_same_v<T, velmora::BulletList>) {
          append_list_block(block, context, out);
        } else if constexpr (std::is_same_v<T, velmora::Header>) {
          header(node, context, out);
        } else if constexpr (std::is_same_v<T, velmora::HorizontalRule>) {
          horizontal_rule(out);
        } else if constexpr (std::is_same_v<T, velmora::Table>) {
          table(node, context, out);
        } else if constexpr (std::is_same_v<T, velmora::LineBlock>) {
          line_block(node, context, out);
        } else if constexpr (std::is_same_v<T, velmora::DefinitionList>) {
          definition_list(node, context, out);
        } else if constexpr (std::is_same_v<T, velmora::Div>) {
          append_blocks(node.content, context, out);
        } else {
          static_assert(std::is_same_v<T, velmora::Null>);
        }
      },
      static_cast<const velmora::BlockVariant&>(block));
}

void append_blocks(const velmora::Blocks& blocks, ConvertContext& context, Children& out) {
  for (const velmora::Block& block : blocks) append_block(block, context, out);
}

std::vector<DocumentChild> convert_block(const velmora::Block& block, ConvertContext& context) {
  Children children;
  append_block(block, context, children);
  return children;
}

namespace {

// Appends the paragraphs the blocks give, in order; tables are left out. A
// paragraph block, the common content of a cell or a note, goes straight in.
template <typename Out>
void append_paragraphs(std::span<const velmora::Block> content, ConvertContext& context, Out& out) {
  out.reserve(out.size() + content.size());
  for (const velmora::Block& block : content) {
    if (const auto* para = std::get_if<velmora::Para>(&block)) {
      out.emplace_back(prose_paragraph(para->content, context));
    } else if (const auto* plain = std::get_if<velmora::Plain>(&block)) {
      out.emplace_back(prose_paragraph(plain->content, context));
    } else {
      for (DocumentChild& child : convert_block(block, context)) {
        if (auto* paragraph = std::get_if<Paragraph>(&child)) {
          out.emplace_back(std::move(*paragraph));
        }
      }
    }
  }
}

}  // namespace

Paragraphs convert_blocks_to_paragraphs(std::span<const velmora::Block> content,
                                        ConvertContext& context) {
  Paragraphs paragraphs;
  append_paragraphs(content, context, paragraphs);
  return paragraphs;
}

el::table_cell::TableCell convert_pandoc_table_cell(const velmora::Cell& cell,
                                                    ConvertContext& context) {
  // A list in a cell starts at the outermost level, whatever holds the table.
  const std::uint64_t list_depth = std::exchange(context.list_depth, 0);
  el::table_cell::TableCell converted;
  append_paragraphs(cell, context, converted.children);
  context.list_depth = list_depth;
  if (converted.children.empty()) converted.children.emplace_back(Paragraph());
  return converted;
}

std::optional<unicode_text::Direction> inlines_direction(const velmora::Inlines& inlines) {
  std::optional<unicode_text::Direction> direction;
  any_text(inlines, [&direction](std::string_view text) {
    direction = unicode_text::first_strong_direction(text);
    return direction.has_value();
  });
  return direction;
}

bool inlines_have_rtl(const velmora::Inlines& inlines) {
  return any_text(inlines, [](std::string_view text) { return unicode_text::has_rtl(text); });
}

}  // namespace mirvel::writer
