#include "mirvel/reader/paragraphs.hpp"

#include "mirvel/marks/continuation_bullet.hpp"
#include "mirvel/marks/item_heading.hpp"
#include "mirvel/marks/quote_mark.hpp"
#include "mirvel/marks/task_marker.hpp"
#include "mirvel/reader/headings.hpp"
#include "mirvel/reader/inlines.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::reader {
namespace {

using velmora::Inlines;

Part continuing_paragraph(std::uint64_t level, Inlines inlines) {
  return continuation_part(level, velmora::Para{std::move(inlines)});
}

// A paragraph of a list level without a marker, in the item open at it.
Part item_paragraph(std::uint64_t level, Inlines inlines) {
  Part part = continuing_paragraph(level, std::move(inlines));
  part.at_level = true;
  return part;
}

using el::paragraph_property::ParagraphProperty;

// The indentation start of the paragraph, else of its style.
std::int32_t indentation(const ParagraphProperty& property, const el::style::Style* style) {
  if (const auto& own = property.indent) return own->start.value_or(0);
  if (style != nullptr && style->paragraph_property.indent) {
    return style->paragraph_property.indent->start.value_or(0);
  }
  return 0;
}

// How far a quote moves its blocks in, one step a quote.
constexpr std::int32_t QUOTE_STEP = 480;

std::int32_t style_indentation(const el::style::Style* style) {
  if (style == nullptr || !style->paragraph_property.indent) return 0;
  return style->paragraph_property.indent->start.value_or(0);
}

// The whole quote steps by which the paragraph's own indentation goes beyond
// `base`; none when it goes beyond by no step or by part of one.
std::uint64_t quote_steps(const ParagraphProperty& property, std::int32_t base) {
  const auto& own = property.indent;
  if (!own || !own->start) return 0;
  const std::int64_t beyond = std::int64_t{*own->start} - base;
  if (beyond <= 0 || beyond % QUOTE_STEP != 0) return 0;
  return static_cast<std::uint64_t>(beyond / QUOTE_STEP);
}

// The classes of a code block's language line: the pieces between white
// space characters, empty ones kept.
std::vector<std::string> split_classes(std::string_view text) {
  std::vector<std::string> classes;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (!unicode_text::is_white_space(unicode_text::next_code_point(text, pos))) continue;
    classes.emplace_back(text.substr(start, at - start));
    start = pos;
  }
  classes.emplace_back(text.substr(start));
  return classes;
}

// Whether the style's role is one of the raw, code and front-matter roles,
// whose text is taken as it stands, not split into words.
bool is_raw_role(const std::string& name) {
  return name == "metadata" || name == "raw html" || name == "source code language" ||
         name == "source code";
}

// The raw, code and front-matter roles, decided before the text is split
// into words.
std::optional<Part> raw_role(const std::string& name, const Inlines& inlines) {
  if (name == "metadata") return block_part(velmora::RawBlock{"yaml", plain_text(inlines)});
  if (name == "raw html") return block_part(velmora::RawBlock{"html", plain_text(inlines)});
  if (name == "source code language") {
    Part part = block_part(
        velmora::CodeBlock{velmora::Attr{"", split_classes(plain_text(inlines)), {}}, ""});
    part.code_lines = false;
    return part;
  }
  if (name == "source code") return block_part(velmora::CodeBlock{{}, plain_text(inlines)});
  return std::nullopt;
}

// `bookmark` is the name of the heading's bookmark, or null.
std::optional<Part> styled_role(const el::style::Style& style, const ParagraphProperty& property,
                                const std::string* bookmark, Inlines& inlines, ReadContext& ctx) {
  const std::string& name = ctx.role_name(style);
  if (name == "block text" || name == "quote") {
    velmora::Blocks content;
    content.emplace_back(velmora::Para{std::move(inlines)});
    Part part = block_part(velmora::BlockQuote{std::move(content)});
    part.quote_text = true;
    part.quote_depth = 1 + quote_steps(property, style_indentation(&style));
    part.quote_marked = marks::quote_mark::is_marked(property);
    return part;
  }
  if (const int level = ctx.heading_level(style)) {
    if (bookmark != nullptr) register_heading(inlines, *bookmark, ctx);
    return block_part(velmora::Header{level, {}, std::move(inlines)});
  }
  return std::nullopt;
}

Part list_item(std::uint64_t num_id, std::uint64_t level, bool ordered, Inlines inlines) {
  Part part = block_part(velmora::Para{std::move(inlines)});
  part.role = Part::Role::Item;
  part.ordered = ordered;
  part.level = level;
  part.num_id = num_id;
  return part;
}

// The number a list instance restarts a level at, if it does.
std::optional<std::uint64_t> start_override(const el::numbering::Numbering& instance,
                                            const el::level::Level& level) {
  for (const auto& override : instance.level_overrides) {
    if (override.ilvl == level.ilvl && override.start_override) return *override.start_override;
  }
  return std::nullopt;
}

// The number a level of a list instance starts at: the instance's override
// of that level, else the level's own start. A level start of 0 is read as
// 1, as before starts were read: the package reader gives 0 also for a level
// that names no start, which its producers mean as 1.
std::uint64_t level_start(const el::numbering::Numbering& instance, const el::level::Level& level) {
  if (auto start = start_override(instance, level)) return *start;
  return level.start == 0 ? 1 : level.start;
}

// Where a numbered paragraph's text starts: its own indentation, else its
// list level's, else its style's.
std::int32_t text_indentation(const ParagraphProperty& property, const el::level::Level& level,
                              const el::style::Style* style) {
  if (const auto& own = property.indent) return own->start.value_or(0);
  if (const auto& numbered = level.paragraph_property.indent) return numbered->start.value_or(0);
  return style_indentation(style);
}

// The list level a paragraph's numbering names, from the paragraph or its
// style; none when the numbering leads nowhere.
const el::level::Level* numbered_level(const ParagraphProperty& property,
                                       const el::style::Style* style, ReadContext& ctx) {
  const auto& own = property.numbering_property;
  const auto* reference = own ? &*own : nullptr;
  if (reference == nullptr && style != nullptr && style->paragraph_property.numbering_property) {
    reference = &*style->paragraph_property.numbering_property;
  }
  if (reference == nullptr || !reference->num_id) return nullptr;
  const auto* instance = ctx.find_numbering(*reference->num_id);
  if (instance == nullptr) return nullptr;
  const auto* definition = ctx.find_abstract_numbering(instance->abstract_num_id);
  return definition ? ctx.find_level(*definition, reference->ilvl.value_or(0)) : nullptr;
}

// A code, heading or list part of the paragraph with the quote steps its
// indentation takes beyond that of its list level, else of its style.
Part with_quote_depth(Part part, const ParagraphProperty& property, const el::style::Style* style,
                      ReadContext& ctx) {
  const auto* level = numbered_level(property, style, ctx);
  const std::int32_t base = level && level->paragraph_property.indent
                                ? level->paragraph_property.indent->start.value_or(0)
                                : style_indentation(style);
  part.quote_depth = quote_steps(property, base);
  part.quote_marked = marks::quote_mark::is_marked(property);
  return part;
}

// The list part of a numbered paragraph; none when its numbering leads
// nowhere usable. `task_item` tells whether the paragraph starts as a task
// item does.
std::optional<Part> list_membership(const ParagraphProperty& property, bool task_item,
                                    const el::style::Style* style, Inlines& inlines,
                                    ReadContext& ctx) {
  const auto& own = property.numbering_property;
  const auto* reference = own ? &*own : nullptr;
  if (reference == nullptr && style != nullptr && style->paragraph_property.numbering_property) {
    reference = &*style->paragraph_property.numbering_property;
  }
  if (reference == nullptr || !reference->num_id) return std::nullopt;
  const std::uint64_t level = reference->ilvl.value_or(0);

  const auto* instance = ctx.find_numbering(*reference->num_id);
  if (instance == nullptr) return continuing_paragraph(level, std::move(inlines));
  const auto* definition = ctx.find_abstract_numbering(instance->abstract_num_id);
  if (definition == nullptr) return std::nullopt;
  const auto* found = ctx.find_level(*definition, level);
  if (found == nullptr) return std::nullopt;

  if (marks::continuation_bullet::shows_nothing(*found)) {
    if (!task_item) return item_paragraph(level, std::move(inlines));
    Part item = list_item(instance->num_id, level, false, std::move(inlines));
    item.indent = text_indentation(property, *found, style);
    return item;
  }
  Part item = list_item(instance->num_id, level, found->num_fmt != "bullet", std::move(inlines));
  item.start = level_start(*instance, *found);
  item.restarts = start_override(*instance, *found).has_value();
  item.indent = text_indentation(property, *found, style);
  return item;
}

// A paragraph numbered by a level without a marker that is no task item
// continues the list item open at that level: so a code block, a quote or a
// heading inside an item stays in the item.
std::optional<std::uint64_t> item_continuation_level(const ParagraphProperty& property,
                                                     bool task_item, ReadContext& ctx) {
  const auto& reference = property.numbering_property;
  if (!reference || !reference->num_id) return std::nullopt;
  const std::uint64_t level = reference->ilvl.value_or(0);
  const auto* instance = ctx.find_numbering(*reference->num_id);
  if (instance == nullptr) return std::nullopt;
  const auto* definition = ctx.find_abstract_numbering(instance->abstract_num_id);
  const auto* found = definition ? ctx.find_level(*definition, level) : nullptr;
  if (found == nullptr || !marks::continuation_bullet::shows_nothing(*found) || task_item) {
    return std::nullopt;
  }
  return level;
}

// The list item that a role's block opens where the paragraph's own
// numbering names a level with a marker, as a heading or a quote that opens
// an item is written; none otherwise. A quote opens one only with the
// writer's quote mark: another numbered quote paragraph is read as a quote.
std::optional<Part> opened_item(Part& part, const ParagraphProperty& property, ReadContext& ctx) {
  const auto& reference = property.numbering_property;
  if (!reference || !reference->num_id || (part.quote_text && !part.quote_marked)) {
    return std::nullopt;
  }
  const std::uint64_t level = reference->ilvl.value_or(0);
  const auto* instance = ctx.find_numbering(*reference->num_id);
  const auto* definition =
      instance ? ctx.find_abstract_numbering(instance->abstract_num_id) : nullptr;
  const auto* found = definition ? ctx.find_level(*definition, level) : nullptr;
  if (found == nullptr || marks::continuation_bullet::shows_nothing(*found)) return std::nullopt;
  part.role = Part::Role::Item;
  part.ordered = found->num_fmt != "bullet";
  part.level = level;
  part.num_id = instance->num_id;
  part.start = level_start(*instance, *found);
  part.indent = text_indentation(property, *found, nullptr);
  return std::move(part);
}

// A role's block, inside the open list item when the paragraph continues
// one, or the first block of the item it opens.
Part in_place(Part part, const ParagraphProperty& property, bool task_item, ReadContext& ctx) {
  if (const auto level = item_continuation_level(property, task_item, ctx)) {
    part.role = Part::Role::Continuation;
    part.level = *level;
    part.at_level = true;
    return part;
  }
  if (auto item = opened_item(part, property, ctx)) return std::move(*item);
  return part;
}

// The part of a paragraph from its properties, its style, whether it starts
// as a task item, the name of its first bookmark (or null) and its inlines,
// already normalised when `normalized`.
Part role_part(const ParagraphProperty& property, const el::style::Style* style, bool task_item,
               const std::string* bookmark, Inlines inlines, bool normalized, ReadContext& ctx) {
  if (style != nullptr) {
    if (auto part = raw_role(ctx.role_name(*style), inlines)) {
      if (std::holds_alternative<velmora::CodeBlock>(part->block)) {
        *part = with_quote_depth(std::move(*part), property, style, ctx);
      }
      return in_place(std::move(*part), property, task_item, ctx);
    }
  }
  if (!normalized) {
    inlines = normalize_inlines(std::move(inlines), paragraph_words(ctx), PARAGRAPH_FIRST_JOINABLE);
  }
  if (style != nullptr) {
    if (auto part = styled_role(*style, property, bookmark, inlines, ctx)) {
      if (!part->quote_text) *part = with_quote_depth(std::move(*part), property, style, ctx);
      return in_place(std::move(*part), property, task_item, ctx);
    }
  }
  if (auto part = list_membership(property, task_item, style, inlines, ctx)) {
    return with_quote_depth(std::move(*part), property, style, ctx);
  }
  if (const std::int32_t indent = indentation(property, style); indent >= 1) {
    Part part = continuing_paragraph(0, std::move(inlines));
    part.indented = true;
    part.indent = indent;
    return part;
  }
  return block_part(velmora::Para{std::move(inlines)});
}

Part paragraph_part(const ParagraphProperty& property, const el::style::Style* style,
                    bool task_item, const ParagraphBookmarks& bookmarks, Inlines inlines,
                    bool normalized, ReadContext& ctx) {
  const std::string* heading = bookmarks.heading ? &*bookmarks.heading : nullptr;
  Part part = role_part(property, style, task_item, heading, std::move(inlines), normalized, ctx);
  part.new_quote = bookmarks.new_quote;
  part.opens_item = bookmarks.opens_item;
  return part;
}

}  // namespace

void ParagraphBookmarks::add(const el::paragraph::Paragraph& paragraph) {
  for (const auto& child : paragraph.children) {
    const auto* bookmark = std::get_if<el::bookmark_start::BookmarkStart>(&child);
    if (bookmark == nullptr) continue;
    if (marks::item_heading::is_mark(bookmark->name)) {
      opens_item = true;
    } else if (const std::uint64_t depth = marks::quote_mark::new_quote_depth(bookmark->name)) {
      if (new_quote == 0) new_quote = depth;
    } else if (!heading) {
      heading = bookmark->name;
    }
  }
}

Part convert_paragraph(const el::paragraph::Paragraph& paragraph, ReadContext& ctx) {
  const auto& style_id = paragraph.property.style();
  const el::style::Style* style = ctx.find_style(style_id.value_or(""));

  Inlines inlines;
  inlines.reserve(paragraph.children.size());
  const el::run_property::RunProperty* previous = nullptr;
  for (const auto& child : paragraph.children) {
    append_continuing_child(inlines, child, previous, ctx, style);
    previous = run_property_of(child);
  }
  settle_last(inlines);

  ParagraphBookmarks bookmarks;
  bookmarks.add(paragraph);
  return paragraph_part(paragraph.property, style,
                        marks::task_marker::starts_with_marker(paragraph), bookmarks,
                        std::move(inlines), false, ctx);
}

void ParagraphConverter::add_piece(const el::paragraph::Paragraph& piece) {
  if (!progress_) {
    const el::style::Style* style = ctx_.find_style(piece.property.style().value_or(""));
    progress_.emplace(Progress{style,
                               style != nullptr && is_raw_role(ctx_.role_name(*style)),
                               marks::task_marker::starts_with_marker(piece),
                               {},
                               {},
                               {},
                               std::nullopt});
  }
  add_children(*progress_, piece);
}

void ParagraphConverter::add_children(Progress& progress, const el::paragraph::Paragraph& piece) {
  progress.bookmarks.add(piece);
  Inlines inlines;
  inlines.reserve(piece.children.size());
  const el::run_property::RunProperty* previous = progress.last_run ? &*progress.last_run : nullptr;
  for (const auto& child : piece.children) {
    const bool first = inlines.empty();
    append_continuing_child(inlines, child, previous, ctx_, progress.style);
    // A run that continues the last run of the piece before (or runs of this
    // piece joined to it) continues the span that run ended in, the last
    // inline so far; one that shares marks with that inline joins it inside
    // them.
    if (first) {
      join_neighbours(progress.last, inlines, continues_run(previous, child, ctx_),
                      inner_words(ctx_));
    }
    previous = run_property_of(child);
  }
  if (previous != nullptr) {
    progress.last_run = *previous;
  } else {
    progress.last_run.reset();
  }
  // The text of a raw role is taken as it stands; any other is split into
  // words piece by piece, which splits it as the whole would be, since
  // normalising looks back at the last inline only (at the last two, a word
  // and a space, when words are joined).
  const inline_text::Words words = paragraph_words(ctx_);
  if (progress.raw) {
    for (auto& inline_ : inlines) progress.last.push_back(std::move(inline_));
  } else {
    const std::size_t settled = progress.settled.size();
    inline_text::append_normalized(
        progress.last, std::move(inlines), words,
        settled < PARAGRAPH_FIRST_JOINABLE ? PARAGRAPH_FIRST_JOINABLE - settled : 0);
  }
  const std::size_t open = words == inline_text::Words::Split ? 1 : 2;
  if (progress.last.size() <= open) return;
  const auto keep = progress.last.end() - static_cast<std::ptrdiff_t>(open);
  for (auto it = progress.last.begin(); it != keep; ++it)
    progress.settled.push_back(std::move(*it));
  progress.last.erase(progress.last.begin(), keep);
}

Part ParagraphConverter::finish(const el::paragraph::Paragraph& rest) {
  if (!progress_) return convert_paragraph(rest, ctx_);
  Progress progress = std::move(*progress_);
  progress_.reset();
  add_children(progress, rest);
  settle_last(progress.last);
  Inlines inlines;
  inlines.reserve(progress.settled.size() + progress.last.size());
  progress.settled.move_into(inlines);
  for (auto& inline_ : progress.last) inlines.push_back(std::move(inline_));
  return paragraph_part(rest.property, progress.style, progress.task_item, progress.bookmarks,
                        std::move(inlines), !progress.raw, ctx_);
}

}  // namespace mirvel::reader
