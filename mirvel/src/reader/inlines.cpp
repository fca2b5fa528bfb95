#include "mirvel/reader/inlines.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "mirvel/marks/link_code.hpp"
#include "mirvel/mather.hpp"
#include "mirvel/reader.hpp"
#include "mirvel/reader/pictures.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::reader {
namespace {

using velmora::Inline;
using velmora::Inlines;

template <typename T>
Inlines one(T value) {
  Inlines inlines;
  inlines.emplace_back(std::move(value));
  return inlines;
}

void append(Inlines& to, Inlines from) {
  if (to.empty()) {
    to = std::move(from);
    return;
  }
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

// Word puts no note inside a note; a chain of notes referencing one another,
// which only crafted packages hold, is followed no deeper than this.
constexpr std::uint32_t MAX_NOTE_DEPTH = 16;

// A note's blocks, expanded only the first time the note is met.
template <typename Note>
velmora::Note note_of(const Note* note, std::set<std::uint64_t>& expanded, std::uint64_t id,
                      ReadContext& ctx) {
  if (note == nullptr || ctx.note_depth >= MAX_NOTE_DEPTH || !expanded.insert(id).second) return {};
  ++ctx.note_depth;
  velmora::Note converted{convert_note(note->children, note->tables, ctx)};
  --ctx.note_depth;
  return converted;
}

std::optional<Inline> convert_run_child(const el::run::RunChild& child, ReadContext& ctx) {
  namespace e = el;
  if (const auto* text = std::get_if<e::text::Text>(&child)) return velmora::Str{text->text};
  if (std::holds_alternative<e::tab::Tab>(child)) return velmora::Str{"\t"};
  if (std::holds_alternative<e::br::Break>(child)) return velmora::LineBreak{};
  if (const auto* drawing = std::get_if<e::drawing::Drawing>(&child)) {
    return convert_drawing(*drawing, ctx);
  }
  if (const auto* ref = std::get_if<e::footnote_reference::FootnoteReference>(&child)) {
    return note_of(ctx.find_footnote(ref->id), ctx.expanded_footnotes, ref->id, ctx);
  }
  if (const auto* ref = std::get_if<e::endnote_reference::EndnoteReference>(&child)) {
    return note_of(ctx.find_endnote(ref->id), ctx.expanded_endnotes, ref->id, ctx);
  }
  return std::nullopt;  // deleted text
}

// A run in one of the character roles becomes that one inline.
std::optional<Inline> character_role(const std::string& style_name,
                                     std::span<const Inline> inlines) {
  const auto text = [&] { return plain_text(inlines); };
  if (style_name == "verbatim char") return velmora::Code{{}, text()};
  if (style_name == "inline math") return velmora::Math{velmora::MathType::InlineMath, text()};
  if (style_name == "display math") return velmora::Math{velmora::MathType::DisplayMath, text()};
  if (style_name == "raw html char") return velmora::RawInline{"html", text()};
  if (style_name == "missing citation") return velmora::Str{text()};
  return std::nullopt;
}

std::optional<bool> inherited(std::optional<bool> own, const el::style::Style* style,
                              std::optional<bool> el::run_property::RunProperty::*field) {
  if (own) return own;
  if (style != nullptr) return style->run_property.*field;
  return std::nullopt;
}

bool paragraph_flag(const el::style::Style* style,
                    std::optional<bool> el::run_property::RunProperty::*field) {
  return style != nullptr && (style->run_property.*field).value_or(false);
}

// Right-to-left and complex-script text, by the run's own properties or its
// character style's, shows its complex-script bold and italic.
bool is_complex_script(const el::run_property::RunProperty& property,
                       const el::style::Style* style) {
  const auto complex = [](const el::run_property::RunProperty& p) {
    return p.rtl.value_or(false) || p.complex_script;
  };
  return complex(property) || (style != nullptr && complex(style->run_property));
}

// A complex-script flag, the run's own or its style's.
bool complex_flag(const el::run_property::RunProperty& property, const el::style::Style* style,
                  bool el::run_property::RunProperty::*field) {
  return property.*field || (style != nullptr && style->run_property.*field);
}

template <typename Wrapper>
Inlines wrap(Inlines content) {
  return one(Wrapper{std::move(content)});
}

enum class Script { None, Super, Sub };

// The vertical alignment of a run's text: its own, else its character
// style's.
Script script_of(const el::run_property::RunProperty& property, const el::style::Style* style) {
  const auto& own = property.vert_align;
  const auto* align = own ? &*own : nullptr;
  if (align == nullptr && style != nullptr && style->run_property.vert_align) {
    align = &*style->run_property.vert_align;
  }
  if (align == nullptr) return Script::None;
  if (*align == "superscript") return Script::Super;
  if (*align == "subscript") return Script::Sub;
  return Script::None;
}

// Raised or lowered text is a script; a note reference raised as its mark,
// or a run without text, is not.
bool takes_script(std::span<const Inline> inlines) {
  bool has_text = false;
  for (const Inline& inline_ : inlines) {
    if (std::holds_alternative<velmora::Note>(inline_)) return false;
    if (std::holds_alternative<velmora::Str>(inline_)) has_text = true;
  }
  return has_text;
}

// Strong, then Emph, then Strikeout, then the script, from the outside in,
// for the formatting that differs from the paragraph's.
Inlines apply_formatting(Inlines inlines, bool bold, bool italic, bool strike, Script script,
                         inline_text::Words words) {
  Inlines content = normalize_inlines(std::move(inlines), words);
  if (script == Script::Super) content = wrap<velmora::Superscript>(std::move(content));
  if (script == Script::Sub) content = wrap<velmora::Subscript>(std::move(content));
  if (strike) content = wrap<velmora::Strikeout>(std::move(content));
  if (italic) content = wrap<velmora::Emph>(std::move(content));
  if (bold) content = wrap<velmora::Strong>(std::move(content));
  return content;
}

bool is_space(const Inline& inline_) {
  return std::holds_alternative<velmora::Space>(inline_);
}

// The TeX of a formula: from the tree the package reader built, or from its
// text when it has none.
std::string formula_tex(const el::math::Math& math) {
  if (math.tree) return mather::omml_tex(*math.tree);
  return mather::omml_tex("<m:oMathPara>" + math.text + "</m:oMathPara>");
}

}  // namespace

inline_text::Words inner_words(const ReadContext& ctx) {
  return ctx.join_words ? inline_text::Words::Joined : inline_text::Words::Split;
}

inline_text::Words paragraph_words(const ReadContext& ctx) {
  return ctx.join_words ? inline_text::Words::JoinedWithEdges : inline_text::Words::Split;
}

void append_run(Inlines& out, const el::run::Run& run, ReadContext& ctx,
                const el::style::Style* paragraph_style) {
  const auto& property = run.run_property;
  if (property.web_hidden) return;
  // The run's own inlines are the tail of `out` from here, so that a plain
  // run is converted in place.
  const std::size_t start = out.size();
  for (const auto& child : run.children) {
    if (auto converted = convert_run_child(child, ctx)) out.push_back(std::move(*converted));
  }
  const auto own_begin = [&] { return out.begin() + static_cast<std::ptrdiff_t>(start); };

  const el::style::Style* character_style = nullptr;
  if (property.style()) {
    if (const auto* style = ctx.find_style(*property.style())) {
      if (auto role = character_role(ctx.role_name(*style), std::span(out).subspan(start))) {
        out.erase(own_begin(), out.end());
        const bool code = std::holds_alternative<velmora::Code>(*role);
        out.push_back(std::move(*role));
        // Inline code keeps the emphasis around it, as a run of text does.
        if (!code) return;
      }
      character_style = style;
    }
  }

  using RP = el::run_property::RunProperty;
  const bool strike = inherited(property.strike, character_style, &RP::strike).value_or(false);
  // Bold or italic that the paragraph's style already gives adds nothing; one
  // the run switches off shows as plain text.
  bool differs_bold = false;
  bool differs_italic = false;
  if (is_complex_script(property, character_style)) {
    differs_bold = complex_flag(property, character_style, &RP::bold_cs) &&
                   !complex_flag({}, paragraph_style, &RP::bold_cs);
    differs_italic = complex_flag(property, character_style, &RP::italic_cs) &&
                     !complex_flag({}, paragraph_style, &RP::italic_cs);
  } else {
    differs_bold = inherited(property.bold, character_style, &RP::bold).value_or(false) &&
                   !paragraph_flag(paragraph_style, &RP::bold);
    differs_italic = inherited(property.italic, character_style, &RP::italic).value_or(false) &&
                     !paragraph_flag(paragraph_style, &RP::italic);
  }
  Script script = script_of(property, character_style);
  if (script != Script::None && !takes_script(std::span(out).subspan(start))) {
    script = Script::None;
  }
  if (!differs_bold && !differs_italic && !strike && script == Script::None) return;
  Inlines own(std::make_move_iterator(own_begin()), std::make_move_iterator(out.end()));
  out.erase(own_begin(), out.end());
  append(out, apply_formatting(std::move(own), differs_bold, differs_italic, strike, script,
                               inner_words(ctx)));
}

namespace {

// The content of the formatting a run is wrapped in, or none for another kind.
Inlines* run_formatting_content(Inline& element) {
  if (auto* strong = std::get_if<velmora::Strong>(&element)) return &strong->content;
  if (auto* emph = std::get_if<velmora::Emph>(&element)) return &emph->content;
  if (auto* strike = std::get_if<velmora::Strikeout>(&element)) return &strike->content;
  if (auto* sup = std::get_if<velmora::Superscript>(&element)) return &sup->content;
  if (auto* sub = std::get_if<velmora::Subscript>(&element)) return &sub->content;
  return nullptr;
}

// The text of a character role's inline (code, a formula, raw text), or none.
std::string* role_text(Inline& element) {
  if (auto* code = std::get_if<velmora::Code>(&element)) return &code->text;
  if (auto* math = std::get_if<velmora::Math>(&element)) return &math->text;
  if (auto* raw = std::get_if<velmora::RawInline>(&element)) return &raw->text;
  return nullptr;
}

bool same_role(const Inline& a, const Inline& b) {
  if (const auto* math = std::get_if<velmora::Math>(&a)) {
    return math->math_type == std::get<velmora::Math>(b).math_type;
  }
  if (const auto* raw = std::get_if<velmora::RawInline>(&a)) {
    return raw->format == std::get<velmora::RawInline>(b).format;
  }
  return true;
}

// `next` appended to `into`, the text that meets at the seam joined as one
// text would have been.
void join_contents(Inlines& into, Inlines next, inline_text::Words words) {
  if (!into.empty() && !next.empty()) {
    if (join_continued(into.back(), next.front(), words)) {
      next.erase(next.begin());
    } else if (auto* last = std::get_if<velmora::Str>(&into.back())) {
      if (auto* first = std::get_if<velmora::Str>(&next.front())) {
        first->text.insert(0, last->text);
        into.pop_back();
      }
    }
  }
  inline_text::append_normalized(into, std::move(next), words);
}

// The marks that adjacent runs can share, one bit each, in the order a run's
// formatting nests them from the outside in.
enum Mark : unsigned { STRONG = 1, EMPH = 2, STRIKE = 4 };
constexpr Mark MARKS_OUTSIDE_IN[] = {STRONG, EMPH, STRIKE};

unsigned mark_of(const Inline& element) {
  if (std::holds_alternative<velmora::Strong>(element)) return STRONG;
  if (std::holds_alternative<velmora::Emph>(element)) return EMPH;
  if (std::holds_alternative<velmora::Strikeout>(element)) return STRIKE;
  return 0;
}

Inlines& marked_content(Inline& element) {
  if (auto* strong = std::get_if<velmora::Strong>(&element)) return strong->content;
  if (auto* emph = std::get_if<velmora::Emph>(&element)) return emph->content;
  return std::get<velmora::Strikeout>(element).content;
}

// An inline as the marks that cover all of it (its own, and those of the
// one inline each of them holds alone, as a run's formatting nests them)
// and what they hold.
struct Marked {
  unsigned marks = 0;
  Inlines content;
};

unsigned covering_marks(const Inline& element) {
  unsigned marks = 0;
  for (const Inline* at = &element; mark_of(*at) != 0 && (marks & mark_of(*at)) == 0;) {
    marks |= mark_of(*at);
    const Inlines& content = marked_content(const_cast<Inline&>(*at));
    if (content.size() != 1) break;
    at = &content.front();
  }
  return marks;
}

Marked marked(Inline element) {
  Marked out;
  out.content.push_back(std::move(element));
  const unsigned marks = covering_marks(out.content.front());
  while (out.marks != marks) {
    out.marks |= mark_of(out.content.front());
    Inlines inner = std::move(marked_content(out.content.front()));
    out.content = std::move(inner);
  }
  return out;
}

// `content` inside the marks `marks`, nested as a run's formatting nests
// them.
Inlines with_marks(Inlines content, unsigned marks) {
  for (auto mark = std::rbegin(MARKS_OUTSIDE_IN); mark != std::rend(MARKS_OUTSIDE_IN); ++mark) {
    if ((marks & *mark) == 0) continue;
    if (*mark == STRONG) content = wrap<velmora::Strong>(std::move(content));
    if (*mark == EMPH) content = wrap<velmora::Emph>(std::move(content));
    if (*mark == STRIKE) content = wrap<velmora::Strikeout>(std::move(content));
  }
  return content;
}

std::optional<Inlines> joined_marks(Inline& last, Inline& next, inline_text::Words words);

// Joins the first of `after` to the last of `before` where they share marks:
// the joined inlines replace the last of `before`, the first of `after` is
// dropped, and no two Spaces meet. Returns whether it joined them.
bool join_marks_at_seam(Inlines& before, Inlines& after, inline_text::Words words) {
  if (before.empty() || after.empty()) return false;
  auto joined = joined_marks(before.back(), after.front(), words);
  if (!joined) return false;
  before.pop_back();
  after.erase(after.begin());
  if (!before.empty() && is_space(before.back()) && is_space(joined->front())) {
    joined->erase(joined->begin());
  }
  if (!after.empty() && is_space(after.front()) && is_space(joined->back())) joined->pop_back();
  before.insert(before.end(), std::make_move_iterator(joined->begin()),
                std::make_move_iterator(joined->end()));
  return true;
}

// `next` appended to `into`, what meets at the seam joined: the marks they
// share, else their texts.
void join_marked_contents(Inlines& into, Inlines next, inline_text::Words words) {
  if (!join_marks_at_seam(into, next, words) && !into.empty() && !next.empty()) {
    if (auto* last = std::get_if<velmora::Str>(&into.back())) {
      if (auto* first = std::get_if<velmora::Str>(&next.front())) {
        first->text.insert(0, last->text);
        into.pop_back();
      }
    }
  }
  inline_text::append_normalized(into, std::move(next), words);
}

// One marked inline inside the marks `marks`, nested as one run's formatting
// is, as Markdown writes and reads it back.
Inlines nested_as_one_run(Inline element, unsigned marks) {
  Marked inner = marked(std::move(element));
  return with_marks(std::move(inner.content), inner.marks | marks);
}

// `content` inside the marks `shared`. When it holds one marked inline and
// Spaces before it, the Spaces go outside and the inline takes all the marks,
// nested as one run's formatting is. Spaces after it stay inside for now:
// the next inline may share the marks too (a bold space between bold italic
// text and a bold formula) and join them; settle_shared_spaces moves them
// out once nothing more can join.
Inlines settled_marks(Inlines content, unsigned shared) {
  std::size_t first = 0;
  while (first < content.size() && is_space(content[first])) ++first;
  std::size_t end = content.size();
  while (end > first && is_space(content[end - 1])) --end;
  if (end - first != 1 || covering_marks(content[first]) == 0) {
    return with_marks(std::move(content), shared);
  }
  Inlines out(first, Inline{velmora::Space{}});
  if (end == content.size()) {
    for (Inline& element : nested_as_one_run(std::move(content[first]), shared)) {
      out.push_back(std::move(element));
    }
    return out;
  }
  content.erase(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(first));
  for (Inline& element : with_marks(std::move(content), shared)) out.push_back(std::move(element));
  return out;
}

// The formatting that settled_marks left holding one marked inline and the
// Spaces after it, found below the marks that hold it alone; their marks
// gathered in `marks`. None for any other inline.
Inline* with_shared_spaces(Inline& element, unsigned& marks) {
  marks = 0;
  for (Inline* at = &element; mark_of(*at) != 0 && (marks & mark_of(*at)) == 0;) {
    marks |= mark_of(*at);
    Inlines& content = marked_content(*at);
    if (content.size() != 1) {
      const bool one_then_spaces = content.size() >= 2 && covering_marks(content.front()) != 0 &&
                                   std::all_of(content.begin() + 1, content.end(), is_space);
      return one_then_spaces ? at : nullptr;
    }
    at = &content.front();
  }
  return nullptr;
}

// The Spaces that settled_marks left inside the marks of `element` go out
// after it, and the one inline they followed takes all the marks, nested as
// one run's formatting is. Returns whether there were any.
bool settle_shared_spaces(Inlines& list, std::size_t at) {
  unsigned marks = 0;
  Inline* holder = with_shared_spaces(list[at], marks);
  if (holder == nullptr) return false;
  Inline inner = std::move(marked_content(*holder).front());
  Inlines settled = nested_as_one_run(std::move(inner), marks);
  list[at] = std::move(settled.front());
  return true;
}

// Two inlines side by side that share marks become one inside those marks,
// each keeping the marks of its own inside them: italic "um" and bold italic
// "ped" are emphasis of "um" and strong "ped", which Markdown writes with
// one delimiter pair less. None when they share no mark.
std::optional<Inlines> joined_marks(Inline& last, Inline& next, inline_text::Words words) {
  const unsigned shared = covering_marks(last) & covering_marks(next);
  if (shared == 0) return std::nullopt;
  Marked before = marked(std::move(last));
  Marked after = marked(std::move(next));
  Inlines content = with_marks(std::move(before.content), before.marks & ~shared);
  join_marked_contents(content, with_marks(std::move(after.content), after.marks & ~shared), words);
  return settled_marks(std::move(content), shared);
}

}  // namespace

bool continues_run(const el::run_property::RunProperty* previous,
                   const el::paragraph::ParagraphChild& child, const ReadContext& ctx) {
  const auto* run = std::get_if<el::run::Run>(&child);
  return previous != nullptr && run != nullptr && ctx.note_depth == 0 &&
         run->run_property == *previous;
}

bool join_continued(Inline& last, Inline& next, inline_text::Words words) {
  const auto& last_variant = static_cast<const velmora::InlineVariant&>(last);
  if (last_variant.index() != static_cast<const velmora::InlineVariant&>(next).index()) {
    return false;
  }
  if (Inlines* content = run_formatting_content(last)) {
    join_contents(*content, std::move(*run_formatting_content(next)), words);
    return true;
  }
  std::string* text = role_text(last);
  if (text == nullptr || !same_role(last, next)) return false;
  *text += *role_text(next);
  return true;
}

namespace {

// The first inline of `out` from `start` on, just added, joined to the one
// before it as join_neighbours joins them; the rest of `out` is moved only
// when they join.
void join_added(Inlines& out, std::size_t start, bool continued, inline_text::Words words) {
  Inlines before;
  Inlines after;
  before.push_back(std::move(out[start - 1]));
  after.push_back(std::move(out[start]));
  if (!join_neighbours(before, after, continued, words)) {
    // The inline before may have let out the Spaces it held, which then
    // come first in `after`.
    out[start - 1] = std::move(before.front());
    out[start] = std::move(after.back());
    if (after.size() > 1) {
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), std::move(after.front()));
    }
    return;
  }
  const auto at = out.begin() + static_cast<std::ptrdiff_t>(start - 1);
  if (at != out.begin() && is_space(*(at - 1)) && is_space(before.front())) {
    before.erase(before.begin());
  }
  if (out.end() - at > 2 && is_space(*(at + 2)) && is_space(before.back())) before.pop_back();
  out.erase(at, at + 2);
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(start - 1),
             std::make_move_iterator(before.begin()), std::make_move_iterator(before.end()));
}

// The formula, unless formulas are left out, appended to `out`: one whose
// runs are bold stands in bold text, as the writer writes one.
void append_formula(Inlines& out, const el::math::Math& math, ReadContext& ctx) {
  if (!ctx.convert_math) return;
  const auto type = math.display ? velmora::MathType::DisplayMath : velmora::MathType::InlineMath;
  velmora::Math formula{type, formula_tex(math)};
  if (math.tree && mather::is_bold_formula(*math.tree)) {
    velmora::Inlines content;
    content.emplace_back(std::move(formula));
    out.emplace_back(velmora::Strong{std::move(content)});
    return;
  }
  out.push_back(std::move(formula));
}

}  // namespace

bool join_neighbours(Inlines& before, Inlines& after, bool continued, inline_text::Words words) {
  if (before.empty() || after.empty()) return false;
  if (continued && join_continued(before.back(), after.front(), words)) {
    after.erase(after.begin());
    return true;
  }
  if (join_marks_at_seam(before, after, words)) return true;
  // Nothing joins the inline before any more: the Spaces it held for a join
  // go out after it.
  if (settle_shared_spaces(before, before.size() - 1) && !is_space(after.front())) {
    after.insert(after.begin(), Inline{velmora::Space{}});
  }
  return false;
}

void settle_last(Inlines& inlines) {
  if (!inlines.empty() && settle_shared_spaces(inlines, inlines.size() - 1)) {
    inlines.emplace_back(velmora::Space{});
  }
}

void append_continuing_child(Inlines& out, const el::paragraph::ParagraphChild& child,
                             const el::run_property::RunProperty* previous, ReadContext& ctx,
                             const el::style::Style* paragraph_style) {
  const std::size_t start = out.size();
  append_paragraph_child(out, child, ctx, paragraph_style);
  if (start == 0 || out.size() == start) return;
  join_added(out, start, continues_run(previous, child, ctx), inner_words(ctx));
}

const el::run_property::RunProperty* run_property_of(const el::paragraph::ParagraphChild& child) {
  const auto* run = std::get_if<el::run::Run>(&child);
  return run != nullptr ? &run->run_property : nullptr;
}

void append_paragraph_child(Inlines& out, const el::paragraph::ParagraphChild& child,
                            ReadContext& ctx, const el::style::Style* paragraph_style) {
  if (const auto* run = std::get_if<el::run::Run>(&child)) {
    append_run(out, *run, ctx, paragraph_style);
  } else if (const auto* insertion = std::get_if<el::insert::Insert>(&child)) {
    // A tracked insertion is the document's current text; deleted text is not.
    append_run(out, insertion->run, ctx, paragraph_style);
  } else if (const auto* link = std::get_if<el::hyperlink::Hyperlink>(&child)) {
    append(out, convert_hyperlink(*link, ctx, paragraph_style));
  } else if (const auto* control =
                 std::get_if<el::structured_data_tag::StructuredDataTag>(&child)) {
    append(out, convert_structured_data_tag(*control, ctx, paragraph_style));
  } else if (const auto* math = std::get_if<el::math::Math>(&child)) {
    append_formula(out, *math, ctx);
  }
}

namespace {

// The inlines of a run of a link or a content control appended to `out`,
// joined to the inline before them where they share its marks.
void append_run_joined(Inlines& out, const el::run::Run& run, ReadContext& ctx,
                       const el::style::Style* paragraph_style) {
  const std::size_t start = out.size();
  append_run(out, run, ctx, paragraph_style);
  if (start == 0 || out.size() == start) return;
  join_added(out, start, false, inner_words(ctx));
}

// A formula of a link appended to `out` as a paragraph's is, joined to the
// inline before it as a run of the link is.
void append_formula_joined(Inlines& out, const el::math::Math& math, ReadContext& ctx) {
  const std::size_t start = out.size();
  append_formula(out, math, ctx);
  if (start == 0 || out.size() == start) return;
  join_added(out, start, false, inner_words(ctx));
}

// The inlines of a run of a link: a run in the code style, or in a link
// style the document gives code's look, is read as code.
void append_link_run(Inlines& out, const el::run::Run& run, ReadContext& ctx,
                     const el::style::Style* paragraph_style) {
  const el::style::Style* style =
      run.run_property.style() ? ctx.find_style(*run.run_property.style()) : nullptr;
  static const std::string none;
  const auto code =
      marks::link_code::as_code(run, style ? ctx.role_name(*style) : none, ctx.code_style());
  append_run_joined(out, code ? *code : run, ctx, paragraph_style);
}

// The content of a formatting inline, or none for another kind.
Inlines* formatted_content(Inline& element) {
  if (auto* strong = std::get_if<velmora::Strong>(&element)) return &strong->content;
  if (auto* emph = std::get_if<velmora::Emph>(&element)) return &emph->content;
  if (auto* strike = std::get_if<velmora::Strikeout>(&element)) return &strike->content;
  return nullptr;
}

// A link's text holds no line break, nor the formatting of one alone: a
// bold break in a link leaves no bold link of nothing.
void drop_line_breaks(Inlines& inlines) {
  std::erase_if(inlines, [](Inline& element) {
    if (std::holds_alternative<velmora::LineBreak>(element)) return true;
    Inlines* content = run_formatting_content(element);
    if (content == nullptr || content->empty()) return false;
    drop_line_breaks(*content);
    return content->empty();
  });
}

enum class Edge { Start, End };

// Takes the Space at an edge of a link's text away, one inside the
// formatting at that edge too (a struck space before struck words), so that
// it stands outside the link, where Markdown writes it; returns whether
// there was one. Formatting left holding nothing goes with it.
bool take_edge_space(Inlines& inlines, Edge edge) {
  if (inlines.empty()) return false;
  Inline& at = edge == Edge::Start ? inlines.front() : inlines.back();
  bool taken = is_space(at);
  if (!taken) {
    Inlines* content = formatted_content(at);
    if (content == nullptr || !take_edge_space(*content, edge)) return false;
    taken = content->empty();
    if (!taken) return true;
  }
  if (edge == Edge::Start) {
    inlines.erase(inlines.begin());
  } else {
    inlines.pop_back();
  }
  return true;
}

// Formatting that covers the whole text of a link is put around the link,
// as Markdown writes emphasis of a link (`**[text](url)**`): when every
// inline of the text is formatted in the same way, their contents become the
// link's text and the formatting wraps the link.
Inline wrapped_link(Inlines content, std::string url) {
  std::vector<Inline> wrappers;
  while (!content.empty() && formatted_content(content.front()) != nullptr) {
    const std::size_t kind = static_cast<const velmora::InlineVariant&>(content.front()).index();
    const bool same = std::all_of(content.begin(), content.end(), [kind](const Inline& i) {
      return static_cast<const velmora::InlineVariant&>(i).index() == kind;
    });
    if (!same) break;
    Inlines inner;
    for (Inline& element : content) {
      for (Inline& child : *formatted_content(element)) inner.push_back(std::move(child));
    }
    content.resize(1);
    formatted_content(content.front())->clear();
    wrappers.push_back(std::move(content.front()));
    content = std::move(inner);
  }
  Inline link = velmora::Link{{}, std::move(content), {std::move(url), ""}};
  for (auto wrapper = wrappers.rbegin(); wrapper != wrappers.rend(); ++wrapper) {
    formatted_content(*wrapper)->push_back(std::move(link));
    link = std::move(*wrapper);
  }
  return link;
}

}  // namespace

Inlines convert_hyperlink(const el::hyperlink::Hyperlink& link, ReadContext& ctx,
                          const el::style::Style* paragraph_style) {
  Inlines content;
  for (const auto& piece : link.children) {
    if (const auto* run = std::get_if<el::run::Run>(&piece)) {
      append_link_run(content, *run, ctx, paragraph_style);
    } else {
      append_formula_joined(content, std::get<el::math::Math>(piece), ctx);
    }
  }
  settle_last(content);
  drop_line_breaks(content);
  content = normalize_inlines(std::move(content), inner_words(ctx));

  std::string url = link.target.value_or("");
  if (link.anchor()) url += "#" + *link.anchor();
  if (url.starts_with('#')) ctx.internal_links = true;

  const bool space_before = take_edge_space(content, Edge::Start);
  const bool space_after = take_edge_space(content, Edge::End);

  Inlines result;
  if (space_before) result.emplace_back(velmora::Space{});
  result.push_back(wrapped_link(std::move(content), std::move(url)));
  if (space_after) result.emplace_back(velmora::Space{});
  return result;
}

Inlines convert_structured_data_tag(const el::structured_data_tag::StructuredDataTag& control,
                                    ReadContext& ctx, const el::style::Style* paragraph_style) {
  if (control.check_box) {
    return one(velmora::Str{control.check_box->checked ? "\u2612" : "\u2610"});
  }
  Inlines inlines;
  for (const auto& run : control.children) append_run_joined(inlines, run, ctx, paragraph_style);
  settle_last(inlines);
  return inlines;
}

}  // namespace mirvel::reader
