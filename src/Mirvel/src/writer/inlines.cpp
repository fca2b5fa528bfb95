#include "mirvel/writer/inlines.hpp"

#include <iterator>
#include <type_traits>
#include <utility>

#include "mirvel/citer/parse.hpp"
#include "mirvel/unicode_text.hpp"
#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/images.hpp"
#include "mirvel/writer/math.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::run::Run;

// A run of text whose right-to-left flag follows its characters.
Run& append_directional_run(ParagraphChildren& out, std::string_view text) {
  Run& run = append_text_run(out, text);
  if (unicode_text::has_rtl(text)) run.run_property.rtl = true;
  return run;
}

// A run of text in a character style, its right-to-left flag following its
// characters.
void append_styled_run(ParagraphChildren& out, std::string_view text, std::string_view style) {
  Run& run = append_directional_run(out, text);
  run.run_property = std::move(run.run_property).style(style);
}

void append_inlines(const velmora::Inlines& inlines, ConvertContext& context,
                    ParagraphChildren& out);

// Sets a property on the runs the content gives, also those of a link's
// text, so that emphasis around a link is kept; runs inside content controls,
// and formulas, stay as they are.
template <typename Apply>
void append_formatted(const velmora::Inlines& content, ConvertContext& context,
                      ParagraphChildren& out, Apply apply) {
  const std::size_t start = out.size();
  append_inlines(content, context, out);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (auto* run = std::get_if<Run>(&out[i])) {
      apply(run->run_property);
    } else if (auto* link = std::get_if<el::hyperlink::Hyperlink>(&out[i])) {
      for (Run& linked : link->children) apply(linked.run_property);
    }
  }
}

void append_cite(ConvertContext& context, ParagraphChildren& out) {
  const std::uint64_t index = context.citation_index++;
  const auto& rendered = context.citations.citations;
  if (index < rendered.size())
    out.insert(out.end(), rendered[index].begin(), rendered[index].end());
}

// Citations in content that is not converted (an image's description) still
// have their rendering in the results: they are skipped, so that the later
// citations keep theirs.
void skip_citations(const velmora::Inlines& content, ConvertContext& context) {
  std::vector<citer::parse::CitationRefs> skipped;
  citer::parse::collect_from_inlines(content, skipped);
  context.citation_index += skipped.size();
}

void append_quoted(const velmora::Quoted& quote, ConvertContext& context, ParagraphChildren& out) {
  const bool single = quote.quote_type == velmora::QuoteType::SingleQuote;
  append_text_run(out, single ? "\u2018" : "\u201C");
  append_inlines(quote.content, context, out);
  append_text_run(out, single ? "\u2019" : "\u201D");
}

// The inline content of blocks, each block's after the one before it with a
// blank between; code as a code run, tables left out.
void append_block_text(const velmora::Blocks& blocks, ConvertContext& context,
                       ParagraphChildren& out) {
  for (const velmora::Block& block : blocks) {
    if (!out.empty()) append_text_run(out, " ");
    std::visit(
        [&context, &out](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, velmora::Plain> || std::is_same_v<T, velmora::Para> ||
                        std::is_same_v<T, velmora::Header>) {
            append_inlines(node.content, context, out);
          } else if constexpr (std::is_same_v<T, velmora::CodeBlock>) {
            append_styled_run(out, node.text, context.style_mapping.verbatim_char);
          } else if constexpr (std::is_same_v<T, velmora::BlockQuote> ||
                               std::is_same_v<T, velmora::Div>) {
            append_block_text(node.content, context, out);
          } else if constexpr (std::is_same_v<T, velmora::OrderedList> ||
                               std::is_same_v<T, velmora::BulletList>) {
            for (const velmora::Blocks& item : node.items) append_block_text(item, context, out);
          } else if constexpr (std::is_same_v<T, velmora::LineBlock>) {
            for (const velmora::Inlines& line : node.lines) append_inlines(line, context, out);
          }
        },
        static_cast<const velmora::BlockVariant&>(block));
  }
}

// A note inside a note, which word processors cannot show as a note: its
// text in parentheses where its reference would be.
void append_note_text(const velmora::Blocks& blocks, ConvertContext& context,
                      ParagraphChildren& out) {
  ParagraphChildren text;
  append_block_text(blocks, context, text);
  append_text_run(out, " (");
  out.insert(out.end(), std::make_move_iterator(text.begin()), std::make_move_iterator(text.end()));
  append_text_run(out, ")");
}

// Appends the children of one inline.
void append_inline(const velmora::Inline& element, ConvertContext& context,
                   ParagraphChildren& out) {
  std::visit(
      [&context, &out](const auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, velmora::Str>) {
          append_directional_run(out, node.text);
        } else if constexpr (std::is_same_v<T, velmora::Emph>) {
          append_formatted(node.content, context, out, [](auto& p) {
            p.italic = true;
            p.italic_cs = true;
          });
        } else if constexpr (std::is_same_v<T, velmora::Strong>) {
          append_formatted(node.content, context, out, [](auto& p) {
            p.bold = true;
            p.bold_cs = true;
          });
        } else if constexpr (std::is_same_v<T, velmora::Strikeout>) {
          append_formatted(node.content, context, out, [](auto& p) { p.strike = true; });
        } else if constexpr (std::is_same_v<T, velmora::Superscript>) {
          append_formatted(node.content, context, out,
                           [](auto& p) { p.vert_align = "superscript"; });
        } else if constexpr (std::is_same_v<T, velmora::Subscript>) {
          append_formatted(node.content, context, out, [](auto& p) { p.vert_align = "subscript"; });
        } else if constexpr (std::is_same_v<T, velmora::SmallCaps> ||
                             std::is_same_v<T, velmora::Span>) {
          append_inlines(node.content, context, out);
        } else if constexpr (std::is_same_v<T, velmora::Quoted>) {
          append_quoted(node, context, out);
        } else if constexpr (std::is_same_v<T, velmora::Cite>) {
          append_cite(context, out);
        } else if constexpr (std::is_same_v<T, velmora::Code>) {
          append_styled_run(out, node.text, context.style_mapping.verbatim_char);
        } else if constexpr (std::is_same_v<T, velmora::Space> ||
                             std::is_same_v<T, velmora::SoftBreak>) {
          append_text_run(out, " ");
        } else if constexpr (std::is_same_v<T, velmora::LineBreak>) {
          append_line_break(out);
        } else if constexpr (std::is_same_v<T, velmora::Math>) {
          out.push_back(convert_math(node.math_type, node.text, context));
        } else if constexpr (std::is_same_v<T, velmora::RawInline>) {
          if (node.format == "html") {
            append_styled_run(out, node.text, context.style_mapping.raw_html_char);
          }
        } else if constexpr (std::is_same_v<T, velmora::Link>) {
          out.push_back(convert_link(node.content, *node.target, context));
        } else if constexpr (std::is_same_v<T, velmora::Image>) {
          skip_citations(node.content, context);
          out.emplace_back(convert_image(node.content, *node.target, context));
        } else {
          static_assert(std::is_same_v<T, velmora::Note>);
          if (context.in_note) {
            append_note_text(node.content, context, out);
          } else {
            out.push_back(convert_note(node.content, context));
          }
        }
      },
      static_cast<const velmora::InlineVariant&>(element));
}

void append_inlines(const velmora::Inlines& inlines, ConvertContext& context,
                    ParagraphChildren& out) {
  for (const velmora::Inline& element : inlines) append_inline(element, context, out);
}

}  // namespace

// Runs are made in place at the end of the children: a run moved in from a
// temporary costs about as much again as making it, and most inlines are one
// short run.
Run& append_text_run(ParagraphChildren& children, std::string_view text) {
  Run& run = std::get<Run>(children.emplace_back(std::in_place_type<Run>));
  run.children.emplace_back(el::text::Text{std::string(text), true});
  return run;
}

void append_line_break(ParagraphChildren& children) {
  std::get<Run>(children.emplace_back(std::in_place_type<Run>))
      .children.emplace_back(el::br::Break{el::br::BreakType::TextWrapping});
}

ParagraphChildren convert_inlines(const velmora::Inlines& inlines, ConvertContext& context) {
  ParagraphChildren children;
  children.reserve(inlines.size());
  append_inlines(inlines, context, children);
  return children;
}

ParagraphChild convert_link(const velmora::Inlines& text, const velmora::Target& target,
                            ConvertContext& context) {
  // A code span keeps its own style, so that it reads back as code.
  const std::string& code = context.style_mapping.verbatim_char;
  ParagraphChildren children = convert_inlines(text, context);
  std::vector<Run> runs;
  runs.reserve(children.size());
  for (ParagraphChild& child : children) {
    if (auto* run = std::get_if<Run>(&child)) {
      Run& linked = runs.emplace_back(std::move(*run));
      const bool is_code = linked.run_property.style() && *linked.run_property.style() == code;
      if (!is_code) {
        linked.run_property = std::move(linked.run_property).style(context.style_mapping.hyperlink);
      }
    }
  }
  el::hyperlink::Hyperlink link(std::move(runs));
  if (target.url.starts_with('#')) return std::move(link).anchor(target.url.substr(1));
  link.target = target.url;
  return link;
}

ParagraphChild convert_note(const velmora::Blocks& blocks, ConvertContext& context) {
  // A list in a note starts at the outermost level, whatever holds the note.
  const std::uint64_t list_depth = std::exchange(context.list_depth, 0);
  context.in_note = true;
  Paragraphs paragraphs = convert_blocks_to_paragraphs(blocks, context);
  context.in_note = false;
  context.list_depth = list_depth;
  const std::uint64_t id = context.footnotes.size() + 1;
  context.footnotes.push_back(el::footnote::Footnote{id, std::move(paragraphs)});
  return Run().add_footnote_reference(id).style(context.style_mapping.footnote_reference);
}

}  // namespace mirvel::writer
