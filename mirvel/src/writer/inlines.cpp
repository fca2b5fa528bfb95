#include "mirvel/writer/inlines.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "mirvel/citer/parse.hpp"
#include "mirvel/unicode_text.hpp"
#include "mirvel/writer/blocks.hpp"
#include "mirvel/writer/images.hpp"
#include "mirvel/writer/math.hpp"
#include "mirvel/writer/notes.hpp"

namespace mirvel::writer {
namespace {

namespace el = ooxpack::documents::elements;
using el::run::Run;
using el::run_property::RunFormat;
using el::run_property::RunProperty;
using el::written_runs::WrittenRuns;

// What the inlines around an inline give its runs: the formatting of the
// emphasis, strong, strikeout and script inlines that hold it, whether its
// runs are built as Runs, which a link holds, or laid out straight as bytes,
// and whether its text is known to hold no right-to-left character, as
// inlines_have_rtl found for the paragraph, so that no run scans it again.
struct Surrounding {
  bool bold = false;
  bool italic = false;
  bool strike = false;
  std::optional<std::string_view> vert_align;  // the outermost script's
  bool in_link = false;
  bool left_to_right = false;
};

// The emphasis, strong and strikeout around a run on its properties, those
// of a built run and those of a written one alike.
template <typename Properties>
void set_emphasis(const Surrounding& around, Properties& properties) {
  if (around.italic) {
    properties.italic = true;
    properties.italic_cs = true;
  }
  if (around.bold) {
    properties.bold = true;
    properties.bold_cs = true;
  }
  if (around.strike) properties.strike = true;
}

// Sets the surrounding formatting on a run built as a Run: a note's
// reference, an image, a formula's fallback, a rendered citation, a link's
// run.
void apply(const Surrounding& around, RunProperty& property) {
  set_emphasis(around, property);
  if (around.vert_align) property.vert_align = std::string(*around.vert_align);
}

// The surrounding formatting on the runs, and on those of the links, of
// `out` from `start` on: the children made as objects.
void apply_from(const Surrounding& around, ParagraphChildren& out, std::size_t start) {
  for (std::size_t i = start; i < out.size(); ++i) {
    if (auto* run = std::get_if<Run>(&out[i])) {
      apply(around, run->run_property);
    } else if (auto* link = std::get_if<el::hyperlink::Hyperlink>(&out[i])) {
      for (auto& piece : link->children) {
        if (auto* linked = std::get_if<Run>(&piece)) apply(around, linked->run_property);
      }
    }
  }
}

// The format of a written run: the surrounding formatting, the style, and
// the right-to-left flag.
RunFormat format_of(const Surrounding& around, std::optional<std::string_view> style, bool rtl) {
  RunFormat format;
  format.style = style;
  set_emphasis(around, format);
  format.vert_align = around.vert_align;
  if (rtl) format.rtl = true;
  return format;
}

// The written runs at the end of the children, started when the last child
// is something else.
WrittenRuns& written_runs(ParagraphChildren& out) {
  if (!out.empty()) {
    if (auto* runs = std::get_if<WrittenRuns>(&out.back())) return *runs;
  }
  return std::get<WrittenRuns>(out.emplace_back(std::in_place_type<WrittenRuns>));
}

// A run built in place at the end of the children: a run moved in from a
// temporary costs about as much again as making it.
Run& built_text_run(ParagraphChildren& out, std::string_view text) {
  Run& run = std::get<Run>(out.emplace_back(std::in_place_type<Run>));
  run.children.emplace_back(el::text::Text{std::string(text), true});
  return run;
}

// A run of the text in the surrounding formatting and the style, if any;
// right-to-left when `rtl` is.
void append_run(ParagraphChildren& out, const Surrounding& around, std::string_view text,
                std::optional<std::string_view> style, bool rtl) {
  if (!around.in_link) {
    written_runs(out).add_text(format_of(around, style, rtl), text);
    return;
  }
  Run& run = built_text_run(out, text);
  if (rtl) run.run_property.rtl = true;
  if (style) run.run_property = std::move(run.run_property).style(*style);
  apply(around, run.run_property);
}

// A run of text whose right-to-left flag follows its characters.
void append_directional_run(ParagraphChildren& out, const Surrounding& around,
                            std::string_view text,
                            std::optional<std::string_view> style = std::nullopt) {
  append_run(out, around, text, style, !around.left_to_right && unicode_text::has_rtl(text));
}

// A run of text that is never right-to-left: blanks, marks, code lines.
void append_plain_run(ParagraphChildren& out, const Surrounding& around, std::string_view text) {
  append_run(out, around, text, std::nullopt, false);
}

void append_break_run(ParagraphChildren& out, const Surrounding& around) {
  if (!around.in_link) {
    written_runs(out).add_break(format_of(around, std::nullopt, false),
                                el::br::BreakType::TextWrapping);
    return;
  }
  Run& run = std::get<Run>(out.emplace_back(std::in_place_type<Run>));
  run.children.emplace_back(el::br::Break{el::br::BreakType::TextWrapping});
  apply(around, run.run_property);
}

// Appends a child made as an object, the surrounding formatting set on its
// runs.
void append_object(ParagraphChildren& out, const Surrounding& around, ParagraphChild child) {
  out.push_back(std::move(child));
  apply_from(around, out, out.size() - 1);
}

// The run referring to the footnote of the id, in the note reference style.
void append_note_reference(ParagraphChildren& out, const Surrounding& around, std::uint64_t id,
                           std::string_view style) {
  if (!around.in_link) {
    written_runs(out).add_footnote_reference(format_of(around, style, false), id);
    return;
  }
  Run& run = std::get<Run>(out.emplace_back(std::in_place_type<Run>));
  run.children.emplace_back(el::footnote_reference::FootnoteReference{id});
  run.run_property = std::move(run.run_property).style(style);
  apply(around, run.run_property);
}

void append_inlines(const velmora::Inlines& inlines, ConvertContext& context,
                    ParagraphChildren& out, const Surrounding& around);

ParagraphChild link_of(const velmora::Inlines& text, const velmora::Target& target,
                       ConvertContext& context, Surrounding around);

void append_cite(ConvertContext& context, ParagraphChildren& out, const Surrounding& around) {
  const std::uint64_t index = context.citation_index++;
  const auto& rendered = context.citations.citations;
  if (index >= rendered.size()) return;
  const std::size_t start = out.size();
  out.insert(out.end(), rendered[index].begin(), rendered[index].end());
  apply_from(around, out, start);
}

// Citations in content that is not converted (an image's description) still
// have their rendering in the results: they are skipped, so that the later
// citations keep theirs.
void skip_citations(const velmora::Inlines& content, ConvertContext& context) {
  std::vector<citer::parse::CitationRefs> skipped;
  citer::parse::collect_from_inlines(content, skipped);
  context.citation_index += skipped.size();
}

void append_quoted(const velmora::Quoted& quote, ConvertContext& context, ParagraphChildren& out,
                   const Surrounding& around) {
  const bool single = quote.quote_type == velmora::QuoteType::SingleQuote;
  append_plain_run(out, around, single ? "\u2018" : "\u201C");
  append_inlines(quote.content, context, out, around);
  append_plain_run(out, around, single ? "\u2019" : "\u201D");
}

// The inline content of blocks, each block's after the one before it with a
// blank between; code as a code run, its lines joined by blanks, and the
// text of a table's cells in order.
void append_block_text(const velmora::Blocks& blocks, ConvertContext& context,
                       ParagraphChildren& out, const Surrounding& around) {
  for (const velmora::Block& block : blocks) {
    if (!out.empty()) append_plain_run(out, around, " ");
    std::visit(
        [&context, &out, &around](const auto& node) {
          using T = std::decay_t<decltype(node)>;
          if constexpr (std::is_same_v<T, velmora::Plain> || std::is_same_v<T, velmora::Para> ||
                        std::is_same_v<T, velmora::Header>) {
            append_inlines(node.content, context, out, around);
          } else if constexpr (std::is_same_v<T, velmora::CodeBlock>) {
            std::string_view code = node.text;
            while (!code.empty() && code.back() == '\n') code.remove_suffix(1);
            std::string line(code);
            std::replace(line.begin(), line.end(), '\n', ' ');
            append_directional_run(out, around, line, context.style_mapping.verbatim_char);
          } else if constexpr (std::is_same_v<T, velmora::Table>) {
            for (const velmora::Cell& cell : *node.header) {
              append_block_text(cell, context, out, around);
            }
            for (const velmora::Row& row : *node.rows) {
              for (const velmora::Cell& cell : row) append_block_text(cell, context, out, around);
            }
          } else if constexpr (std::is_same_v<T, velmora::BlockQuote> ||
                               std::is_same_v<T, velmora::Div>) {
            append_block_text(node.content, context, out, around);
          } else if constexpr (std::is_same_v<T, velmora::OrderedList> ||
                               std::is_same_v<T, velmora::BulletList>) {
            for (const velmora::Blocks& item : node.items) {
              append_block_text(item, context, out, around);
            }
          } else if constexpr (std::is_same_v<T, velmora::LineBlock>) {
            for (const velmora::Inlines& line : node.lines) {
              append_inlines(line, context, out, around);
            }
          }
        },
        static_cast<const velmora::BlockVariant&>(block));
  }
}

// A note inside a note, which word processors cannot show as a note: its
// text in parentheses where its reference would be.
void append_note_text(const velmora::Blocks& blocks, ConvertContext& context,
                      ParagraphChildren& out, const Surrounding& around) {
  // The paragraph's scan does not reach into notes.
  Surrounding inner = around;
  inner.left_to_right = false;
  ParagraphChildren text;
  append_block_text(blocks, context, text, inner);
  append_plain_run(out, around, " (");
  out.insert(out.end(), std::make_move_iterator(text.begin()), std::make_move_iterator(text.end()));
  append_plain_run(out, around, ")");
}

// The surrounding of a script's content: the outermost script wins.
Surrounding in_script(Surrounding around, std::string_view alignment) {
  if (!around.vert_align) around.vert_align = alignment;
  return around;
}

// Appends the children of one inline.
void append_inline(const velmora::Inline& element, ConvertContext& context, ParagraphChildren& out,
                   const Surrounding& around) {
  std::visit(
      [&context, &out, &around](const auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, velmora::Str>) {
          append_directional_run(out, around, node.text);
        } else if constexpr (std::is_same_v<T, velmora::Emph>) {
          Surrounding inner = around;
          inner.italic = true;
          append_inlines(node.content, context, out, inner);
        } else if constexpr (std::is_same_v<T, velmora::Strong>) {
          Surrounding inner = around;
          inner.bold = true;
          append_inlines(node.content, context, out, inner);
        } else if constexpr (std::is_same_v<T, velmora::Strikeout>) {
          Surrounding inner = around;
          inner.strike = true;
          append_inlines(node.content, context, out, inner);
        } else if constexpr (std::is_same_v<T, velmora::Superscript>) {
          append_inlines(node.content, context, out, in_script(around, "superscript"));
        } else if constexpr (std::is_same_v<T, velmora::Subscript>) {
          append_inlines(node.content, context, out, in_script(around, "subscript"));
        } else if constexpr (std::is_same_v<T, velmora::SmallCaps>) {
          append_inlines(node.content, context, out, around);
        } else if constexpr (std::is_same_v<T, velmora::Span>) {
          // The paragraph's scan does not reach into spans.
          Surrounding inner = around;
          inner.left_to_right = false;
          append_inlines(node.content, context, out, inner);
        } else if constexpr (std::is_same_v<T, velmora::Quoted>) {
          append_quoted(node, context, out, around);
        } else if constexpr (std::is_same_v<T, velmora::Cite>) {
          append_cite(context, out, around);
        } else if constexpr (std::is_same_v<T, velmora::Code>) {
          append_directional_run(out, around, node.text, context.style_mapping.verbatim_char);
        } else if constexpr (std::is_same_v<T, velmora::Space> ||
                             std::is_same_v<T, velmora::SoftBreak>) {
          append_plain_run(out, around, " ");
        } else if constexpr (std::is_same_v<T, velmora::LineBreak>) {
          append_break_run(out, around);
        } else if constexpr (std::is_same_v<T, velmora::Math>) {
          ParagraphChild math = convert_math(node.math_type, node.text, context, around.bold);
          // A display formula of a paragraph is written displayed; in a link
          // it stays in the line, as the link's text.
          if (auto* formula = std::get_if<el::math::Math>(&math)) {
            formula->display = context.display_formulas && !around.in_link &&
                               node.math_type == velmora::MathType::DisplayMath;
          }
          append_object(out, around, std::move(math));
        } else if constexpr (std::is_same_v<T, velmora::RawInline>) {
          if (*node.format == "html") {
            append_directional_run(out, around, node.text, context.style_mapping.raw_html_char);
          }
        } else if constexpr (std::is_same_v<T, velmora::Link>) {
          out.push_back(link_of(node.content, *node.target, context, around));
        } else if constexpr (std::is_same_v<T, velmora::Image>) {
          skip_citations(node.content, context);
          append_object(out, around, convert_image(node.content, *node.target, context));
        } else {
          static_assert(std::is_same_v<T, velmora::Note>);
          if (context.in_note) {
            append_note_text(node.content, context, out, around);
          } else if (context.note_given_ahead) {
            const ConvertContext::NoteGivenAhead note =
                *std::exchange(context.note_given_ahead, {});
            context.after_quote = note.after_quote;
            append_note_reference(out, around, note.id, context.style_mapping.footnote_reference);
          } else {
            append_note_reference(out, around, add_footnote(node.content, context),
                                  context.style_mapping.footnote_reference);
          }
        }
      },
      static_cast<const velmora::InlineVariant&>(element));
}

void append_inlines(const velmora::Inlines& inlines, ConvertContext& context,
                    ParagraphChildren& out, const Surrounding& around) {
  for (const velmora::Inline& element : inlines) append_inline(element, context, out, around);
}

// The link's runs are built as Runs, which the link holds with its
// formulas, in the order of the text and in the surrounding formatting; a
// link nested in its text is left out.
ParagraphChild link_of(const velmora::Inlines& text, const velmora::Target& target,
                       ConvertContext& context, Surrounding around) {
  around.in_link = true;
  ParagraphChildren children;
  children.reserve(text.size());
  append_inlines(text, context, children, around);
  // A code span keeps its own style, so that it reads back as code.
  const std::string& code = context.style_mapping.verbatim_char;
  el::hyperlink::Hyperlink link;
  link.children.reserve(children.size());
  for (ParagraphChild& child : children) {
    if (auto* formula = std::get_if<el::math::Math>(&child)) {
      link.children.emplace_back(std::move(*formula));
    } else if (auto* run = std::get_if<Run>(&child)) {
      Run& linked = std::get<Run>(link.children.emplace_back(std::move(*run)));
      const bool is_code = linked.run_property.style() && *linked.run_property.style() == code;
      if (!is_code) {
        linked.run_property = std::move(linked.run_property).style(context.style_mapping.hyperlink);
      }
    }
  }
  if (target.url.starts_with('#')) return std::move(link).anchor(target.url.substr(1));
  link.target = target.url;
  return link;
}

}  // namespace

void append_text_run(ParagraphChildren& children, std::string_view text) {
  append_plain_run(children, Surrounding{}, text);
}

void append_line_break(ParagraphChildren& children) {
  append_break_run(children, Surrounding{});
}

void settle_runs(ParagraphChildren& children) {
  for (ParagraphChild& child : children) {
    if (auto* runs = std::get_if<WrittenRuns>(&child)) runs->shrink_to_fit();
  }
}

ParagraphChildren convert_inlines(const velmora::Inlines& inlines, ConvertContext& context) {
  ParagraphChildren children;
  append_inlines(inlines, context, children, Surrounding{});
  settle_runs(children);
  return children;
}

ParagraphChildren convert_left_to_right_inlines(const velmora::Inlines& inlines,
                                                ConvertContext& context) {
  Surrounding around;
  around.left_to_right = true;
  ParagraphChildren children;
  append_inlines(inlines, context, children, around);
  settle_runs(children);
  return children;
}

ParagraphChild convert_link(const velmora::Inlines& text, const velmora::Target& target,
                            ConvertContext& context) {
  return link_of(text, target, context, Surrounding{});
}

}  // namespace mirvel::writer
