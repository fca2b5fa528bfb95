#include "mirvel/parser.hpp"

#include <cmark-gfm-core-extensions.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mirvel/parser/gfm.hpp"
#include "mirvel/parser/prepass.hpp"
#include "mirvel/parser/settled_prefix.hpp"
#include "mirvel/unicode_text.hpp"

namespace mirvel::parser {
namespace {

// The conversions of single node kinds stay out of line so that the frames of
// the recursive descent, which deeply nested input runs once per level, hold
// no locals of the other kinds.
#define OUT_OF_LINE [[gnu::noinline]]

using gfm::Kind;
using gfm::kind_of;

constexpr std::string_view UNTICKED_MARKER = "\u2610";
constexpr std::string_view TICKED_MARKER = "\u2612";

// A one-element list built by moving (a braced list would copy the subtree).
template <typename Element, typename T>
std::vector<Element> one(T&& value) {
  std::vector<Element> list;
  list.emplace_back(std::forward<T>(value));
  return list;
}

// cmark-gfm decodes the character references of U+FFFE and U+FFFF into the
// single bytes 0xFE and 0xFF, which UTF-8 never holds (the input is valid
// UTF-8, and every other reference decodes to UTF-8): in the parser's text
// each such byte stands for the character its reference names.

// Appends U+0020..U+D7FF, U+E000..U+FFFD and U+10000..U+10FFFF of valid
// UTF-8 text: the characters below U+0020 (tab and line ends included) and
// U+FFFE, U+FFFF (also as the parser decodes their references) go. Text
// mostly has none of them, so it is copied in runs between the dropped ones
// rather than a byte at a time.
void append_filtered(std::string& out, std::string_view text) {
  std::size_t copied = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0xFE) {
      out.append(text, copied, i - copied);
      copied = i + 1;
      continue;
    }
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      out.append(text, copied, i - copied);
      i += 2;
      copied = i + 1;
      continue;
    }
  }
  out.append(text, copied);
}

std::string filter_text(std::string_view text) {
  std::string out;
  append_filtered(out, text);
  return out;
}

// Text that the parser decoded character references in (a destination, a
// title, an info string) as UTF-8: U+FFFE and U+FFFF in their three bytes.
std::string decoded_text(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = text.find_first_of("\xFE\xFF"); at != std::string_view::npos;
       at = text.find_first_of("\xFE\xFF", copied)) {
    out.append(text, copied, at - copied);
    out += text[at] == '\xFE' ? "\uFFFE" : "\uFFFF";
    copied = at + 1;
  }
  out.append(text, copied);
  return out;
}

// Whether the HTML holds a line break tag: "<br" in any case, blanks (as a
// pattern's "\\s" sees them), an optional "/" and ">". Matched by hand: most
// inline HTML is some other tag, and the tag is short.
bool is_line_break_tag(std::string_view html) {
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    if (at + 2 >= html.size() || (html[at + 1] | 0x20) != 'b' || (html[at + 2] | 0x20) != 'r') {
      continue;
    }
    std::size_t end = at + 3;
    for (std::size_t next = end; end < html.size(); end = next) {
      if (!prepass::is_pattern_space(unicode_text::next_code_point(html, next))) break;
    }
    if (end < html.size() && html[end] == '/') ++end;
    if (end < html.size() && html[end] == '>') return true;
  }
  return false;
}

std::string trim_blanks(std::string_view s) {
  constexpr std::string_view blanks = " \t\n\r\v\f";
  std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(blanks) - first + 1));
}

// All the text below a node, walked without recursion, blocks separated by a
// blank: the content of a container too deeply nested to keep its structure.
std::string plain_text(cmark_node* node) {
  std::string text;
  cmark_iter* iter = cmark_iter_new(node);
  cmark_event_type event;
  while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
    cmark_node* current = cmark_iter_get_node(iter);
    Kind kind = kind_of(current);
    if (event == CMARK_EVENT_EXIT) {
      if (cmark_node_get_type(current) < CMARK_NODE_TYPE_INLINE && !text.empty() &&
          text.back() != ' ') {
        text += ' ';
      }
      continue;
    }
    switch (kind) {
      case Kind::Text:
      case Kind::Code:
      case Kind::CodeBlock:
        text += gfm::literal(current);
        break;
      case Kind::InlineMath:
      case Kind::DisplayMath:
        text += gfm::math_text(current);
        break;
      case Kind::SoftBreak:
      case Kind::LineBreak:
        text += ' ';
        break;
      default:
        break;
    }
  }
  cmark_iter_free(iter);
  std::replace(text.begin(), text.end(), '\n', ' ');
  return filter_text(trim_blanks(text));
}

// The node after `node` in document order below `root` once the children of
// `node` are done with, nullptr after the last: a walk in place, without the
// allocation and the two events per node of the parser's iterator, and
// without recursion (nesting may be deep).
cmark_node* next_after_children(cmark_node* node, cmark_node* root) {
  while (node != root && cmark_node_next(node) == nullptr) node = cmark_node_parent(node);
  return node == root ? nullptr : cmark_node_next(node);
}

long long count_nodes(cmark_node* root) {
  long long count = 0;
  for (cmark_node* node = root; node != nullptr; ++count) {
    cmark_node* child = cmark_node_first_child(node);
    node = child != nullptr ? child : next_after_children(node, root);
  }
  return count;
}

// The conversions append what a node gives (at most one block or inline)
// straight to the list being built, rather than returning a list of their
// own: one allocation less per node.
void add_block(cmark_node* node, ParseContext& context, int depth, velmora::Blocks& out);
void add_inline(cmark_node* node, Kind kind, ParseContext& context, int depth,
                velmora::Inlines& out);

std::size_t count_children(cmark_node* node) {
  std::size_t count = 0;
  for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
    ++count;
  }
  return count;
}

// Children give at most one block or inline each: reserving for all of them
// saves the growth of the lists, whose elements are large.
velmora::Blocks children_blocks(cmark_node* node, ParseContext& context, int depth) {
  velmora::Blocks blocks;
  blocks.reserve(count_children(node));
  for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
    add_block(child, context, depth, blocks);
  }
  return blocks;
}

// Inlines being collected, with adjacent text consolidated into one Str
// (text nodes, and openers that stay text) as the parser's own text would be.
struct InlineRun {
  velmora::Inlines inlines;
  bool ends_in_text = false;
  bool starts_with_text = false;
  int open_brackets = 0;  // "[" inside an inline note still to be balanced

  void add_text(std::string_view raw) {
    if (inlines.empty()) starts_with_text = true;
    if (!ends_in_text) {
      inlines.emplace_back(std::in_place_type<velmora::Str>);
      ends_in_text = true;
    }
    append_filtered(std::get<velmora::Str>(inlines.back()).text, raw);
  }
  // Where any other node puts its inline; it ends the text, even when it
  // gives nothing.
  velmora::Inlines& other_node_target() {
    ends_in_text = false;
    return inlines;
  }
  // Appends another run, joining text across the seam.
  void append(InlineRun&& other) {
    if (other.inlines.empty()) return;
    auto first = other.inlines.begin();
    if (other.starts_with_text && ends_in_text) {
      std::get<velmora::Str>(inlines.back()).text += std::get<velmora::Str>(*first).text;
      ++first;
    }
    std::move(first, other.inlines.end(), std::back_inserter(inlines));
    ends_in_text = other.ends_in_text;
  }
};

// The inlines of one sibling list. An inline note opener ("^[") takes the
// following siblings up to the "]" that balances it into a note; an opener
// without one, or with nothing inside, stays text.
class SiblingInlines {
 public:
  SiblingInlines(int depth, std::size_t siblings) : depth_(depth) {
    outer_.inlines.reserve(siblings);
  }

  // The nesting depth of what is added now.
  int depth() const { return depth_ + 2 * static_cast<int>(notes_.size()); }

  void open_note() {
    if (depth() + 2 < MAX_NESTING) {
      notes_.emplace_back();
    } else {
      current().add_text("^[");
    }
  }

  // A text node's text, which may hold the "]" that closes open notes.
  OUT_OF_LINE void add_text(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size() && !notes_.empty(); ++i) {
      InlineRun& run = notes_.back();
      if (text[i] == '[') {
        ++run.open_brackets;
      } else if (text[i] == ']' && run.open_brackets > 0) {
        --run.open_brackets;
      } else if (text[i] == ']') {
        if (i > start) run.add_text(text.substr(start, i - start));
        close_note();
        start = i + 1;
      }
    }
    if (start < text.size() || start == 0) current().add_text(text.substr(start));
  }

  velmora::Inlines& other_node_target() { return current().other_node_target(); }

  // Openers left without a closer stay text, each in front of what followed
  // it; joined in one pass, as deep stacks of them are hostile input.
  OUT_OF_LINE velmora::Inlines finish() {
    for (InlineRun& note : notes_) {
      outer_.add_text("^[");
      outer_.append(std::move(note));
    }
    return std::move(outer_.inlines);
  }

 private:
  InlineRun& current() { return notes_.empty() ? outer_ : notes_.back(); }

  OUT_OF_LINE void close_note() {
    InlineRun note = std::move(notes_.back());
    notes_.pop_back();
    if (note.inlines.empty()) {
      current().add_text("^[]");
    } else {
      current().other_node_target().emplace_back(
          velmora::Note{one<velmora::Block>(velmora::Para{std::move(note.inlines)})});
    }
  }

  int depth_;
  // The run of the list itself, apart from those of the notes open in it, so
  // that a list without notes needs no allocation of its own.
  InlineRun outer_;
  std::vector<InlineRun> notes_;
};

// Spaces beside a hard break are never seen; the Markdown form of the break
// cannot keep them either (spaces before a line end and at the start of the
// next line are not text), so a "<br>" or a backslash break gives the same
// text as the break of two spaces. Texts emptied so go.
void drop_spaces_beside_breaks(velmora::Inlines& inlines) {
  const auto trim = [](velmora::Inline& element, bool at_end) {
    auto* str = std::get_if<velmora::Str>(&element);
    if (str == nullptr) return false;
    std::string& text = str->text;
    if (at_end) {
      text.erase(std::min(text.find_last_not_of(' ') + 1, text.size()));
    } else {
      text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    }
    return text.empty();
  };
  std::size_t kept = 0;
  bool after_break = false;
  for (std::size_t i = 0; i < inlines.size(); ++i) {
    if (std::holds_alternative<velmora::LineBreak>(inlines[i])) {
      while (kept > 0 && trim(inlines[kept - 1], true)) --kept;
      after_break = true;
    } else if (after_break) {
      if (trim(inlines[i], false)) continue;
      after_break = false;
    }
    if (kept != i) inlines[kept] = std::move(inlines[i]);
    ++kept;
  }
  inlines.erase(inlines.begin() + static_cast<std::ptrdiff_t>(kept), inlines.end());
}

velmora::Inlines children_inlines(cmark_node* node, ParseContext& context, int depth) {
  SiblingInlines inlines(depth, count_children(node));
  for (cmark_node* child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
    Kind kind = kind_of(child);
    if (kind == Kind::NoteOpener) {
      // A note that comes before a long one: that one is not handed on.
      context.note_receiver = nullptr;
      inlines.open_note();
    } else if (kind == Kind::Text) {
      inlines.add_text(gfm::literal(child));
    } else {
      add_inline(child, kind, context, inlines.depth(), inlines.other_node_target());
    }
  }
  velmora::Inlines result = inlines.finish();
  if (std::any_of(result.begin(), result.end(), [](const velmora::Inline& element) {
        return std::holds_alternative<velmora::LineBreak>(element);
      })) {
    drop_spaces_beside_breaks(result);
  }
  return result;
}

velmora::Inlines task_marker(bool checked) {
  return {velmora::Str{std::string(checked ? TICKED_MARKER : UNTICKED_MARKER)}, velmora::Space{}};
}

// A task item's marker as a block of its own, where the item opens with no
// paragraph.
velmora::Block task_box(bool checked) {
  return velmora::Plain{task_marker(checked)};
}

// Puts the ballot-box marker and a space in front of a task item's content.
void mark_task_item(velmora::Blocks& item, bool checked) {
  if (!item.empty()) {
    velmora::Inlines* first = nullptr;
    if (auto* plain = std::get_if<velmora::Plain>(&item.front())) first = &plain->content;
    if (auto* para = std::get_if<velmora::Para>(&item.front())) first = &para->content;
    if (first) {
      velmora::Inlines marker = task_marker(checked);
      first->insert(first->begin(), marker.begin(), marker.end());
      return;
    }
  }
  item.insert(item.begin(), task_box(checked));
}

bool is_item(cmark_node* node) {
  const Kind kind = kind_of(node);
  return kind == Kind::Item || kind == Kind::TaskItem;
}

// The blocks of an item of a list at nesting depth `depth`.
velmora::Blocks item_blocks(cmark_node* item, ParseContext& context, int depth) {
  velmora::Blocks blocks = children_blocks(item, context, depth + 1);
  if (kind_of(item) == Kind::TaskItem) mark_task_item(blocks, gfm::task_checked(item));
  return blocks;
}

std::vector<velmora::Blocks> list_items(cmark_node* list, ParseContext& context, int depth) {
  std::vector<velmora::Blocks> items;
  items.reserve(count_children(list));
  for (cmark_node* child = cmark_node_first_child(list); child; child = cmark_node_next(child)) {
    if (is_item(child)) items.push_back(item_blocks(child, context, depth));
  }
  return items;
}

velmora::Alignment alignment_of(std::uint8_t code) {
  switch (code) {
    case 'l':
      return velmora::Alignment::AlignLeft;
    case 'c':
      return velmora::Alignment::AlignCenter;
    case 'r':
      return velmora::Alignment::AlignRight;
    default:
      return velmora::Alignment::AlignDefault;
  }
}

// The table without its rows: its alignments.
velmora::Table table_head(cmark_node* table) {
  velmora::Table head;
  std::uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
  std::uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
  head.alignments->reserve(columns);
  for (std::uint16_t i = 0; i < columns; ++i) {
    head.alignments->push_back(alignment_of(alignments ? alignments[i] : 0));
  }
  return head;
}

velmora::Row row_cells(cmark_node* row, ParseContext& context, int depth) {
  velmora::Row cells;
  cells.reserve(count_children(row));
  for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell)) {
    if (kind_of(cell) != Kind::TableCell) continue;
    cells.push_back(
        one<velmora::Block>(velmora::Plain{children_inlines(cell, context, depth + 2)}));
  }
  return cells;
}

// The first row is the header, the others the body.
void add_row(velmora::Table& table, velmora::Row row, bool& has_header) {
  if (has_header) {
    table.rows->push_back(std::move(row));
  } else {
    table.header = std::move(row);
    has_header = true;
  }
}

OUT_OF_LINE void table_block(cmark_node* table, ParseContext& context, int depth,
                             velmora::Blocks& out) {
  velmora::Table result = table_head(table);
  result.rows->reserve(count_children(table));
  bool has_header = false;
  for (cmark_node* row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
    if (kind_of(row) == Kind::TableRow) add_row(result, row_cells(row, context, depth), has_header);
  }
  out.emplace_back(std::move(result));
}

// Whether copying `size` more nodes stays within the budget of four times
// the document's nodes (at least MIN_EXPANSION_BUDGET), which is counted only
// when a copy goes past that least budget.
bool within_budget(ParseContext& context, long long size) {
  long long total = context.expanded_nodes + size;
  if (total <= MIN_EXPANSION_BUDGET) return true;
  if (context.expansion_budget < 0) {
    const long long enough = (total + 3) / 4;  // the nodes whose budget covers the total
    const long long nodes = context.count_document_nodes ? context.count_document_nodes(enough) : 0;
    if (nodes >= enough) return true;
    context.expansion_budget = std::max<long long>(MIN_EXPANSION_BUDGET, 4 * nodes);
  }
  return total <= context.expansion_budget;
}

// The note of a footnote reference: a copy of its definition's blocks,
// made by `copy` when the copy of `size` nodes is within the budget.
template <typename Copy>
velmora::Note copied_note(std::string_view literal, long long size, ParseContext& context,
                          const Copy& copy) {
  velmora::Note note;
  if (within_budget(context, size)) {
    context.expanded_nodes += size;
    const auto expanding = context.expanding.emplace(literal).first;
    copy(note.content);
    context.expanding.erase(expanding);
  }
  return note;
}

OUT_OF_LINE void make_note(cmark_node* reference, ParseContext& context, int depth,
                           velmora::Inlines& out) {
  const std::string_view literal = gfm::literal(reference);
  const NotePieces* receiver = std::exchange(context.note_receiver, nullptr);
  // A definition that refers to itself, directly or through others, would
  // expand without end: the inner reference becomes an empty note.
  if (depth >= MAX_NESTING || context.expanding.contains(literal) || !context.footnote_definition) {
    out.emplace_back(velmora::Note{});
    return;
  }
  if (context.long_definition_nodes) {
    if (const long long size = context.long_definition_nodes(literal); size >= 0) {
      if (receiver != nullptr && context.streams_definition(literal)) {
        // Handed on a block at a time; the empty note left stands for it.
        out.emplace_back(copied_note(literal, size, context, [&](velmora::Blocks&) {
          receiver->open();
          context.each_definition_block(literal, [&](cmark_node* block) {
            velmora::Blocks blocks;
            add_block(block, context, depth + 1, blocks);
            if (!blocks.empty()) receiver->add(std::move(blocks));
          });
          receiver->close();
        }));
        return;
      }
      out.emplace_back(copied_note(literal, size, context, [&](velmora::Blocks& blocks) {
        context.each_definition_block(
            literal, [&](cmark_node* block) { add_block(block, context, depth + 1, blocks); });
      }));
      return;
    }
  }
  cmark_node* definition = context.footnote_definition(literal);
  if (definition == nullptr) {
    out.emplace_back(velmora::Note{});
    return;
  }
  out.emplace_back(copied_note(
      literal, count_nodes(definition), context,
      [&](velmora::Blocks& blocks) { blocks = children_blocks(definition, context, depth + 1); }));
  if (context.release_definition) context.release_definition(definition);
}

bool is_container(cmark_node* node) {
  return cmark_node_first_child(node) != nullptr;
}

OUT_OF_LINE void quote_block(cmark_node* node, ParseContext& context, int depth,
                             velmora::Blocks& out) {
  out.emplace_back(velmora::BlockQuote{children_blocks(node, context, depth + 1)});
}

// The list without its items.
velmora::Block list_head(cmark_node* node) {
  if (cmark_node_get_list_type(node) != CMARK_ORDERED_LIST) return velmora::BulletList{};
  velmora::OrderedList list;
  list.attributes.start = cmark_node_get_list_start(node);
  return list;
}

std::vector<velmora::Blocks>& items_of(velmora::Block& list) {
  if (auto* ordered = std::get_if<velmora::OrderedList>(&list)) return ordered->items;
  return std::get<velmora::BulletList>(list).items;
}

OUT_OF_LINE void list_block(cmark_node* node, ParseContext& context, int depth,
                            velmora::Blocks& out) {
  velmora::Block list = list_head(node);
  items_of(list) = list_items(node, context, depth);
  out.push_back(std::move(list));
}

OUT_OF_LINE void code_block(cmark_node* node, velmora::Blocks& out) {
  velmora::CodeBlock code;
  code.attr->classes.emplace_back(decoded_text(gfm::fence_info(node)));
  code.text = std::string(gfm::literal(node));
  out.emplace_back(std::move(code));
}

OUT_OF_LINE void html_block(cmark_node* node, const ParseContext& context, velmora::Blocks& out) {
  std::string html = trim_blanks(gfm::literal(node));
  if (!context.options.preserve_html || html.empty()) return;
  out.emplace_back(velmora::RawBlock{"html", std::move(html)});
}

OUT_OF_LINE void paragraph_block(cmark_node* node, ParseContext& context, int depth,
                                 velmora::Blocks& out) {
  out.emplace_back(velmora::Para{children_inlines(node, context, depth + 1)});
}

OUT_OF_LINE void heading_block(cmark_node* node, ParseContext& context, int depth,
                               velmora::Blocks& out) {
  velmora::Header header;
  header.level = cmark_node_get_heading_level(node);
  header.content = children_inlines(node, context, depth + 1);
  out.emplace_back(std::move(header));
}

OUT_OF_LINE void flattened_block(cmark_node* node, velmora::Blocks& out) {
  out.emplace_back(velmora::Plain{one<velmora::Inline>(velmora::Str{plain_text(node)})});
}

OUT_OF_LINE void flattened_inline(cmark_node* node, velmora::Inlines& out) {
  out.emplace_back(velmora::Str{plain_text(node)});
}

template <typename Container>
OUT_OF_LINE void wrapping_inline(cmark_node* node, ParseContext& context, int depth,
                                 velmora::Inlines& out) {
  out.emplace_back(Container{children_inlines(node, context, depth + 1)});
}

OUT_OF_LINE void link_inline(Kind kind, cmark_node* node, ParseContext& context, int depth,
                             velmora::Inlines& out) {
  velmora::Inlines content = children_inlines(node, context, depth + 1);
  velmora::Target target{decoded_text(gfm::url(node)), decoded_text(gfm::title(node))};
  if (kind == Kind::Link) {
    out.emplace_back(velmora::Link{{}, std::move(content), std::move(target)});
  } else {
    out.emplace_back(velmora::Image{{}, std::move(content), std::move(target)});
  }
}

OUT_OF_LINE void html_inline(cmark_node* node, const ParseContext& context, velmora::Inlines& out) {
  std::string_view html = gfm::literal(node);
  if (is_line_break_tag(html)) {
    out.emplace_back(velmora::LineBreak{});
  } else if (context.options.preserve_html) {
    out.emplace_back(velmora::RawInline{"html", std::string(html)});
  }
}

OUT_OF_LINE void leaf_inline(Kind kind, cmark_node* node, velmora::Inlines& out) {
  switch (kind) {
    case Kind::Text:
      out.emplace_back(velmora::Str{filter_text(gfm::literal(node))});
      break;
    case Kind::SoftBreak:
      out.emplace_back(velmora::Str{" "});
      break;
    case Kind::LineBreak:
      out.emplace_back(velmora::LineBreak{});
      break;
    case Kind::Code:
      out.emplace_back(velmora::Code{{}, std::string(gfm::literal(node))});
      break;
    case Kind::InlineMath:
      out.emplace_back(
          velmora::Math{velmora::MathType::InlineMath, std::string(gfm::math_text(node))});
      break;
    case Kind::DisplayMath:
      out.emplace_back(
          velmora::Math{velmora::MathType::DisplayMath, std::string(gfm::math_text(node))});
      break;
    case Kind::NoteOpener:
      out.emplace_back(velmora::Str{"^["});
      break;
    default:
      break;
  }
}

// A math node where a block is expected.
OUT_OF_LINE void math_block(Kind kind, cmark_node* node, velmora::Blocks& out) {
  velmora::Plain plain;
  leaf_inline(kind, node, plain.content);
  out.emplace_back(std::move(plain));
}

void add_block(cmark_node* node, ParseContext& context, int depth, velmora::Blocks& out) {
  Kind kind = kind_of(node);
  if (depth >= MAX_NESTING && is_container(node)) {
    flattened_block(node, out);
    return;
  }
  switch (kind) {
    case Kind::BlockQuote:
      return quote_block(node, context, depth, out);
    case Kind::List:
      return list_block(node, context, depth, out);
    case Kind::CodeBlock:
      return code_block(node, out);
    case Kind::HtmlBlock:
      return html_block(node, context, out);
    case Kind::Paragraph:
      return paragraph_block(node, context, depth, out);
    case Kind::Heading:
      return heading_block(node, context, depth, out);
    case Kind::ThematicBreak:
      out.emplace_back(velmora::HorizontalRule{});
      return;
    case Kind::Table:
      return table_block(node, context, depth, out);
    case Kind::InlineMath:
    case Kind::DisplayMath:
      return math_block(kind, node, out);
    default:
      return;
  }
}

// `kind` is the node's, which the caller has told already.
void add_inline(cmark_node* node, Kind kind, ParseContext& context, int depth,
                velmora::Inlines& out) {
  if (depth >= MAX_NESTING && is_container(node)) {
    flattened_inline(node, out);
    return;
  }
  switch (kind) {
    case Kind::HtmlInline:
      return html_inline(node, context, out);
    case Kind::Emph:
      return wrapping_inline<velmora::Emph>(node, context, depth, out);
    case Kind::Strong:
      return wrapping_inline<velmora::Strong>(node, context, depth, out);
    case Kind::Strikethrough:
      return wrapping_inline<velmora::Strikeout>(node, context, depth, out);
    case Kind::Link:
    case Kind::Image:
      return link_inline(kind, node, context, depth, out);
    case Kind::FootnoteReference:
      return make_note(node, context, depth, out);
    default:
      return leaf_inline(kind, node, out);
  }
}

#undef OUT_OF_LINE

}  // namespace

velmora::Blocks make_block(cmark_node* node, ParseContext& context, int depth) {
  velmora::Blocks blocks;
  add_block(node, context, depth, blocks);
  return blocks;
}

namespace {

// Converts the document node's children one by one, handing each result to
// `sink`. The parser numbers the referenced definitions in order of first
// reference, gives each reference that number and moves the definitions, in
// that order, to the end of the document.
void convert_children(cmark_node* document, ParseContext& context, const BlockSink& sink) {
  std::map<std::string, cmark_node*, std::less<>> definitions;
  for (cmark_node* child = cmark_node_first_child(document); child;
       child = cmark_node_next(child)) {
    if (kind_of(child) == Kind::FootnoteDefinition) {
      definitions[std::to_string(definitions.size() + 1)] = child;
    }
  }
  context.footnote_definition = [&definitions](std::string_view literal) -> cmark_node* {
    const auto found = definitions.find(literal);
    return found == definitions.end() ? nullptr : found->second;
  };
  // The tree does not change while it is converted: counted once, not at
  // every copy past the least budget, which made a document of many notes
  // quadratic.
  context.count_document_nodes = [document, nodes = -1LL](long long) mutable {
    if (nodes < 0) nodes = count_nodes(document);
    return nodes;
  };
  velmora::Blocks blocks;
  for (cmark_node* child = cmark_node_first_child(document); child;
       child = cmark_node_next(child)) {
    add_block(child, context, 0, blocks);
    for (velmora::Block& block : blocks) sink(std::move(block));
    blocks.clear();
  }
}

// Byte ranges of the code blocks in a text, whole lines, from a first parse
// without tables: a row with very many cells would cost the table parser
// quadratic time.
prepass::Ranges code_block_ranges(std::string_view text) {
  gfm::Document document = gfm::parse_document(text, false);
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') starts.push_back(i + 1);
  }
  auto line_start = [&](int line) {
    return starts[std::clamp<std::size_t>(line < 1 ? 0 : line - 1, 0, starts.size() - 1)];
  };
  auto line_end = [&](int line) {
    std::size_t next = line < 1 ? 1 : static_cast<std::size_t>(line);
    return next < starts.size() ? starts[next] : text.size();
  };
  prepass::Ranges ranges;
  cmark_iter* iter = cmark_iter_new(document.get());
  cmark_event_type event;
  while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (event != CMARK_EVENT_ENTER || kind_of(node) != Kind::CodeBlock) continue;
    std::size_t begin = line_start(cmark_node_get_start_line(node));
    std::size_t end = line_end(cmark_node_get_end_line(node));
    if (!ranges.empty() && begin <= ranges.back().second) {
      ranges.back().second = std::max(ranges.back().second, end);
    } else {
      ranges.emplace_back(begin, end);
    }
  }
  cmark_iter_free(iter);
  return ranges;
}

// Rewrites the TeX delimiters in the Markdown text of a paragraph, heading
// or table cell: code blocks are nodes of their own, and the code spans,
// autolinks, raw HTML and link destinations are found in the text. Only the
// lines of paragraphs and setext headings can be lines holding a bracket
// alone; an ATX heading or a cell is part of a line.
void rewrite_tex_in_content(cmark_node* node, Kind kind) {
  const char* content = cmark_node_get_string_content(node);
  const std::string_view text = content ? std::string_view(content) : std::string_view();
  if (!prepass::has_tex_delimiters(text)) return;
  const bool bracket_lines =
      kind == Kind::Paragraph ||
      (kind == Kind::Heading && cmark_node_get_end_line(node) > cmark_node_get_start_line(node));
  const std::string rewritten = prepass::rewrite_tex_delimiters(
      text, prepass::literal_spans(text, 0, text.size()), bracket_lines);
  cmark_node_set_string_content(node, rewritten.c_str());
}

// The same for every such node of the document or of a top-level block, once
// its block structure is known; the nodes with text have no children yet.
void rewrite_tex_in_contents(cmark_node* root) {
  cmark_node* node = root;
  while (node != nullptr) {
    const Kind kind = kind_of(node);
    if (kind == Kind::Paragraph || kind == Kind::Heading || kind == Kind::TableCell) {
      rewrite_tex_in_content(node, kind);
    } else if (cmark_node* child = cmark_node_first_child(node)) {
      node = child;
      continue;
    }
    node = next_after_children(node, root);
  }
}

}  // namespace

namespace {

// Cleans the text and puts its front matter, if any, into the document's
// first block; gives the rest, which is all the text when there is none.
std::string take_front_matter(std::string_view markdown, velmora::Pandoc& document) {
  std::string cleaned = prepass::clean_input(markdown);
  prepass::FrontMatterSplit split = prepass::split_front_matter(cleaned);
  if (split.front_matter.empty()) return cleaned;
  std::string yaml = prepass::front_matter_text(
      prepass::rewrite_tex_delimiters(split.front_matter, prepass::Ranges{}));
  if (!yaml.empty()) document.blocks.push_back(velmora::RawBlock{"yaml", std::move(yaml)});
  return std::string(split.body);
}

// The body as the parser gets it, after the rest of the pre-pass.
std::string prepared_body(std::string body) {
  body = prepass::limit_line_containers(std::move(body));
  if (prepass::has_crowded_line(body)) {
    body = prepass::escape_crowded_pipes(body, code_block_ranges(body));
  }
  return body;
}

gfm::BlockPass tex_pass(std::string_view body) {
  return prepass::has_tex_delimiters(body) ? rewrite_tex_in_contents : nullptr;
}

gfm::Document parse_body(const std::string& body) {
  return gfm::parse_document(body, true, tex_pass(body));
}

// The tree of a whole parse, its pre-pass texts gone before the conversion.
void convert_whole(std::string body, const ParseOptions& options, const BlockSink& sink,
                   velmora::Pandoc& front_matter) {
  gfm::Document tree = parse_body(body);
  std::string().swap(body);
  for (velmora::Block& block : front_matter.blocks) sink(std::move(block));
  ParseContext context;
  context.options = options;
  gfm::Document::Use use(tree);
  convert_children(tree.get(), context, sink);
}

// Joins the text that ends one piece with the text that starts the next, as
// one parse joins adjacent texts. The text held grows at its end: a
// paragraph of plain text is one text, held from piece to piece.
void join_text(velmora::Str held, velmora::Inlines& next) {
  if (!next.empty()) {
    if (auto* first = std::get_if<velmora::Str>(&next.front())) {
      held.text += first->text;
      first->text = std::move(held.text);
      return;
    }
  }
  next.insert(next.begin(), velmora::Inline(std::move(held)));
}

// A long top-level paragraph, converted a piece at a time and handed to
// `pieces`, or without them joined into one paragraph for `sink`. The text
// that ends a piece waits for the start of the next.
void paragraph_in_pieces(gfm::BlockByBlock& blocks, ParseContext& context, const BlockSink& sink,
                         const ParagraphPieces* pieces, const NotePieces* notes) {
  velmora::Para whole;
  const auto give = [&](velmora::Inlines inlines) {
    if (inlines.empty()) return;
    if (pieces != nullptr) {
      pieces->add(std::move(inlines));
    } else {
      std::move(inlines.begin(), inlines.end(), std::back_inserter(whole.content));
    }
  };
  if (pieces != nullptr) {
    pieces->open();
    if (pieces->left_to_right && !blocks.pieces_may_hold_right_to_left()) pieces->left_to_right();
  }
  // Each piece goes on with its notes, or the whole paragraph with all.
  context.note_receiver = notes;
  std::optional<velmora::Str> held;
  while (cmark_node* piece = blocks.next_piece()) {
    if (pieces != nullptr) context.note_receiver = notes;
    velmora::Inlines inlines = children_inlines(piece, context, 1);
    if (held) join_text(*std::exchange(held, std::nullopt), inlines);
    if (!inlines.empty() && std::holds_alternative<velmora::Str>(inlines.back())) {
      held = std::move(std::get<velmora::Str>(inlines.back()));
      inlines.pop_back();
    }
    give(std::move(inlines));
  }
  context.note_receiver = nullptr;
  if (held) give(one<velmora::Inline>(std::move(*held)));
  if (pieces != nullptr) {
    pieces->close();
  } else {
    sink(velmora::Block(std::move(whole)));
  }
}

// Where the blocks of an item given open go: its start, its blocks one at a
// time, its end, and the lists and quotes among them given open; none of
// them without a receiver, which leaves the item to be gathered.
struct ItemReceiver {
  const std::function<void()>* open = nullptr;
  const std::function<void(velmora::Blocks)>* add = nullptr;
  const std::function<void()>* close = nullptr;
  const NestedListPieces* lists = nullptr;
  const InnerQuotePieces* quotes = nullptr;
};

const InnerQuotePieces* quotes_of(const NestedListPieces& lists) {
  return lists.item_quote.open ? &lists.item_quote : nullptr;
}

ItemReceiver items_of_list(const NestedListPieces* lists) {
  if (lists == nullptr || !lists->open_item) return {};
  return {&lists->open_item, &lists->add_to_item, &lists->close_item, lists->open ? lists : nullptr,
          quotes_of(*lists)};
}

// A quote given open among an item's blocks or a top-level quote's, at
// `depth` among the parser's nodes given open, its blocks at `nesting`,
// converted a block at a time as the parser gives them and handed to
// `pieces`, or gathered into the quote, as quote_block() converts it.
velmora::Blocks inner_quote_in_blocks(std::size_t depth, int nesting, gfm::BlockByBlock& blocks,
                                      ParseContext& context, const InnerQuotePieces* pieces) {
  velmora::BlockQuote whole;
  if (pieces != nullptr) pieces->open();
  while (cmark_node* child = blocks.next_at(depth + 1)) {
    velmora::Blocks converted;
    add_block(child, context, nesting, converted);
    blocks.release_at(depth + 1);
    if (pieces != nullptr) {
      pieces->add(std::move(converted));
    } else {
      std::move(converted.begin(), converted.end(), std::back_inserter(whole.content));
    }
  }
  if (pieces == nullptr) return one<velmora::Block>(std::move(whole));
  pieces->close();
  return {};
}

velmora::Blocks nested_list_in_items(cmark_node* list, std::size_t depth, int nesting,
                                     gfm::BlockByBlock& blocks, ParseContext& context,
                                     const NestedListPieces* pieces);

// An item given in blocks, at `depth` among the parser's nodes given open,
// its blocks at `nesting`, converted a block at a time as the parser gives
// them and handed to `to`, or gathered into the item's blocks, as
// item_blocks() converts it.
velmora::Blocks item_in_blocks(cmark_node* item, std::size_t depth, int nesting,
                               gfm::BlockByBlock& blocks, ParseContext& context,
                               const ItemReceiver& to) {
  const bool in_pieces = to.open != nullptr;
  if (in_pieces) (*to.open)();
  velmora::Blocks whole;
  bool unmarked = kind_of(item) == Kind::TaskItem;  // a task item's box is still to come
  const auto give = [&](velmora::Blocks converted) {
    if (in_pieces) {
      (*to.add)(std::move(converted));
    } else {
      std::move(converted.begin(), converted.end(), std::back_inserter(whole));
    }
  };
  const NestedListPieces* lists = in_pieces ? to.lists : nullptr;
  const InnerQuotePieces* quotes = in_pieces ? to.quotes : nullptr;
  while (cmark_node* block = blocks.next_at(depth + 1)) {
    velmora::Blocks converted;
    if (blocks.in_children_at(depth + 1)) {
      const bool is_quote = kind_of(block) == Kind::BlockQuote;
      // A box goes before a list or quote given in pieces, as it goes before
      // one whole.
      if ((is_quote ? quotes != nullptr : lists != nullptr) && std::exchange(unmarked, false)) {
        give(velmora::Blocks{task_box(gfm::task_checked(item))});
      }
      converted = is_quote
                      ? inner_quote_in_blocks(depth + 1, nesting + 1, blocks, context, quotes)
                      : nested_list_in_items(block, depth + 1, nesting, blocks, context, lists);
    } else {
      add_block(block, context, nesting, converted);
    }
    blocks.release_at(depth + 1);
    if (converted.empty()) continue;
    if (std::exchange(unmarked, false)) mark_task_item(converted, gfm::task_checked(item));
    give(std::move(converted));
  }
  if (unmarked) give(velmora::Blocks{task_box(gfm::task_checked(item))});
  if (in_pieces) (*to.close)();
  return whole;
}

// A list given open below a top-level block (a list among a quote's blocks
// or an item's), at `depth` among the parser's nodes given open and
// `nesting` among the blocks, converted an item at a time as the parser
// gives them (its last item still open a block at a time) and handed to
// `pieces`, or gathered into the list, as list_block() converts it.
velmora::Blocks nested_list_in_items(cmark_node* list, std::size_t depth, int nesting,
                                     gfm::BlockByBlock& blocks, ParseContext& context,
                                     const NestedListPieces* pieces) {
  const bool in_pieces = pieces != nullptr && pieces->open;
  velmora::Block whole = list_head(list);
  if (in_pieces) pieces->open(velmora::Block(whole));
  const ItemReceiver items = items_of_list(in_pieces ? pieces : nullptr);
  while (cmark_node* item = blocks.next_at(depth + 1)) {
    if (!is_item(item)) continue;
    const bool in_blocks = blocks.in_children_at(depth + 1);
    velmora::Blocks converted =
        in_blocks ? item_in_blocks(item, depth + 1, nesting + 1, blocks, context, items)
                  : item_blocks(item, context, nesting);
    blocks.release_at(depth + 1);
    if (in_blocks && items.open != nullptr) continue;
    if (in_pieces) {
      pieces->add(std::move(converted));
    } else {
      items_of(whole).push_back(std::move(converted));
    }
  }
  if (in_pieces) {
    pieces->close();
    return {};
  }
  return one<velmora::Block>(std::move(whole));
}

// A top-level list, converted an item at a time as the parser gives them and
// handed to `lists`, or without them gathered into one list for `sink`.
void list_in_items(cmark_node* list, gfm::BlockByBlock& blocks, ParseContext& context,
                   const BlockSink& sink, const ListPieces* lists) {
  velmora::Block whole = list_head(list);
  if (lists != nullptr) lists->open(velmora::Block(whole));
  const ItemReceiver items = items_of_list(lists != nullptr ? &lists->below : nullptr);
  while (cmark_node* item = blocks.next_child()) {
    if (!is_item(item)) continue;
    const bool in_blocks = blocks.child_in_children();
    velmora::Blocks converted = in_blocks ? item_in_blocks(item, 1, 1, blocks, context, items)
                                          : item_blocks(item, context, 0);
    blocks.release_child();
    if (in_blocks && items.open != nullptr) continue;
    if (lists != nullptr) {
      lists->add(std::move(converted));
    } else {
      items_of(whole).push_back(std::move(converted));
    }
  }
  if (lists != nullptr) {
    lists->close();
  } else {
    sink(std::move(whole));
  }
}

// A top-level table, converted a row at a time as the parser gives them and
// handed to `tables`, or without them gathered into one table for `sink`.
void table_in_rows(cmark_node* table, gfm::BlockByBlock& blocks, ParseContext& context,
                   const BlockSink& sink, const TablePieces* tables) {
  velmora::Table whole = table_head(table);
  if (tables != nullptr) tables->open(whole);
  bool has_header = false;
  while (cmark_node* row = blocks.next_child()) {
    if (kind_of(row) != Kind::TableRow) continue;
    velmora::Row cells = row_cells(row, context, 0);
    blocks.release_child();
    if (tables != nullptr) {
      tables->add(std::move(cells));
    } else {
      add_row(whole, std::move(cells), has_header);
    }
  }
  if (tables != nullptr) {
    tables->close();
  } else {
    sink(std::move(whole));
  }
}

// A top-level block quote, converted a block at a time as the parser gives
// them and handed to `quotes`, or gathered into one quote for `sink`.
void quote_in_blocks(gfm::BlockByBlock& blocks, ParseContext& context, const BlockSink& sink,
                     const QuotePieces* quotes) {
  velmora::BlockQuote whole;
  if (quotes != nullptr) quotes->open();
  while (cmark_node* child = blocks.next_child()) {
    const bool in_children = blocks.child_in_children();
    const bool is_quote = kind_of(child) == Kind::BlockQuote;
    const InnerQuotePieces* inner_quotes =
        quotes != nullptr && quotes->quote.open ? &quotes->quote : nullptr;
    const NestedListPieces* lists =
        quotes != nullptr && quotes->list.open ? &quotes->list : nullptr;
    velmora::Blocks converted;
    if (in_children && is_quote) {
      converted = inner_quote_in_blocks(1, 2, blocks, context, inner_quotes);
    } else if (in_children) {
      converted = nested_list_in_items(child, 1, 1, blocks, context, lists);
    } else {
      add_block(child, context, 1, converted);
    }
    blocks.release_child();
    if (in_children && (is_quote ? inner_quotes != nullptr : lists != nullptr)) continue;
    if (quotes != nullptr) {
      quotes->add(std::move(converted));
    } else {
      std::move(converted.begin(), converted.end(), std::back_inserter(whole.content));
    }
  }
  if (quotes != nullptr) {
    quotes->close();
  } else {
    sink(velmora::Block(std::move(whole)));
  }
}

}  // namespace

void parse_each_whole(std::string_view markdown, const ParseOptions& options,
                      const BlockSink& sink) {
  velmora::Pandoc front_matter;
  std::string body = prepared_body(take_front_matter(markdown, front_matter));
  convert_whole(std::move(body), options, sink, front_matter);
}

namespace {

// The number a reference's literal gives its definition; 0, which names
// none, for a literal that is no number.
std::size_t definition_number(std::string_view literal) {
  std::size_t number = 0;
  const auto [end, error] =
      std::from_chars(literal.data(), literal.data() + literal.size(), number);
  return error != std::errc() || end != literal.data() + literal.size() ? 0 : number;
}

// Converts the top-level blocks one by one, each as soon as its inlines are
// parsed, and releases it before the next is parsed. A long paragraph goes
// a piece at a time, a list an item at a time, a table a row at a time and
// a quote a block at a time to their receivers in `pieces`, or without them
// each whole to `sink`.
void convert_each(gfm::BlockByBlock& blocks, ParseContext& context, const BlockSink& sink,
                  const Pieces& pieces) {
  context.footnote_definition = [&blocks](std::string_view literal) -> cmark_node* {
    return blocks.footnote_definition(definition_number(literal));
  };
  context.release_definition = [&blocks](cmark_node* definition) {
    blocks.release_definition(definition);
  };
  context.long_definition_nodes = [&blocks](std::string_view literal) {
    return blocks.long_definition_nodes(definition_number(literal));
  };
  context.each_definition_block = [&blocks](std::string_view literal,
                                            const std::function<void(cmark_node*)>& take) {
    blocks.each_definition_block(definition_number(literal), take);
  };
  context.streams_definition = [&blocks](std::string_view literal) {
    return blocks.definition_stands_alone(definition_number(literal));
  };
  gfm::Document::Use use(blocks.document());
  velmora::Blocks converted;
  while (cmark_node* block = blocks.next()) {
    if (blocks.in_pieces()) {
      paragraph_in_pieces(blocks, context, sink, pieces.paragraphs, pieces.notes);
      continue;
    }
    if (blocks.in_children() && kind_of(block) == Kind::List) {
      list_in_items(block, blocks, context, sink, pieces.lists);
      continue;
    }
    if (blocks.in_children() && kind_of(block) == Kind::Table) {
      table_in_rows(block, blocks, context, sink, pieces.tables);
      continue;
    }
    if (blocks.in_children()) {
      quote_in_blocks(blocks, context, sink, pieces.quotes);
      continue;
    }
    if (kind_of(block) == Kind::Paragraph) context.note_receiver = pieces.notes;
    add_block(block, context, 0, converted);
    context.note_receiver = nullptr;
    blocks.release_given();
    for (velmora::Block& result : converted) sink(std::move(result));
    converted.clear();
  }
}

// The blocks of the body's first `end` bytes as the parse of the whole body
// gives them, when they are settled; none otherwise.
std::optional<velmora::Blocks> settled_part_blocks(std::string_view body, std::size_t end,
                                                   const ParseOptions& options) {
  const std::string_view part = body.substr(0, end);
  gfm::BlockByBlock blocks(part, tex_pass(body));
  if (!blocks.footnotes_resolvable() || !settled_prefix::labels_settled(part, body.substr(end))) {
    return std::nullopt;
  }
  ParseContext context;
  context.options = options;
  // The budget of footnote copies is counted over the whole document: a part
  // whose notes need it is not settled.
  bool needs_budget = false;
  context.count_document_nodes = [&needs_budget](long long) {
    needs_budget = true;
    return 0LL;
  };
  velmora::Blocks converted;
  convert_each(blocks, context,
               [&converted](velmora::Block block) { converted.push_back(std::move(block)); }, {});
  // Whether the part's end closed its last block is known once every block
  // is given.
  if (needs_budget || !blocks.ends_closed()) return std::nullopt;
  return converted;
}

// The first blocks of a long body, for the first settled part found a little
// way into it; none when the body is short or no such part is near.
std::optional<velmora::Blocks> settled_first_blocks(std::string_view body,
                                                    const ParseOptions& options) {
  constexpr int TRIES = 4;
  if (body.size() < settled_prefix::LEAST_BODY) return std::nullopt;
  std::size_t from = settled_prefix::PART_BYTES;
  for (int tried = 0; tried < TRIES; ++tried) {
    const std::size_t end = settled_prefix::next_boundary(body, from);
    if (end == std::string::npos || end > body.size() / 2) return std::nullopt;
    if (auto blocks = settled_part_blocks(body, end, options)) return blocks;
    from = end + settled_prefix::PART_BYTES / 4;
  }
  return std::nullopt;
}

// The text to parse: the Markdown as it is, or the pre-pass's body where
// that differs from it.
struct Body {
  std::string_view markdown;
  bool as_it_is = false;
  std::string prepared;
  std::string_view text() const { return as_it_is ? markdown : std::string_view(prepared); }
};

// Parses the body block by block, or whole where its footnotes need it. The
// blocks are parsed from the body as they are asked for: it is held to the
// last.
void parse_body_each(Body body, const ParseOptions& options, const BlockSink& sink,
                     const Pieces& pieces, PieceSizes sizes, velmora::Pandoc& front_matter) {
  const std::string_view text = body.text();
  auto blocks = std::make_unique<gfm::BlockByBlock>(text, tex_pass(text), sizes);
  if (!blocks->footnotes_resolvable()) {
    blocks.reset();
    return convert_whole(body.as_it_is ? std::string(body.markdown) : std::move(body.prepared),
                         options, sink, front_matter);
  }
  for (velmora::Block& block : front_matter.blocks) sink(std::move(block));
  ParseContext context;
  context.options = options;
  gfm::BlockByBlock& parsed = *blocks;
  context.count_document_nodes = [&parsed](long long enough) {
    return parsed.whole_tree_nodes(enough);
  };
  convert_each(parsed, context, sink, pieces);
}

}  // namespace

// Each top-level block is converted as soon as its inlines are parsed, and
// released before the next is parsed. A footnote reference's note is its
// definition's blocks, wherever the definition is; the parser numbers the
// definitions in the order of the text.
void parse_each(std::string_view markdown, const ParseOptions& options, const BlockSink& sink) {
  parse_each_with_pieces(markdown, options, sink, {});
}

// The first blocks of a long text, where the rest cannot change them, are
// handed on before the rest is parsed; the parse of the whole text then gives
// them again, and they are dropped. Not where blocks go in pieces, which
// reach no sink and so could not be counted off.
void parse_each_with_pieces(std::string_view markdown, const ParseOptions& options,
                            const BlockSink& sink, const Pieces& pieces, PieceSizes sizes) {
  velmora::Pandoc front_matter;
  // The usual text, which the pre-pass would give back as it is, is parsed
  // where it is rather than from a copy held beside it.
  Body body{.markdown = markdown,
            .as_it_is = prepass::is_clean(markdown) &&
                        prepass::split_front_matter(markdown).front_matter.empty() &&
                        !prepass::has_crowded_line(markdown)};
  if (!body.as_it_is) body.prepared = prepared_body(take_front_matter(markdown, front_matter));
  std::optional<velmora::Blocks> first;
  if (pieces.paragraphs == nullptr && pieces.lists == nullptr && pieces.tables == nullptr &&
      pieces.quotes == nullptr) {
    first = settled_first_blocks(body.text(), options);
  }
  if (!first) return parse_body_each(std::move(body), options, sink, pieces, sizes, front_matter);
  for (velmora::Block& block : front_matter.blocks) sink(std::move(block));
  velmora::Blocks().swap(front_matter.blocks);
  for (velmora::Block& block : *first) sink(std::move(block));
  std::size_t handed = first->size();
  velmora::Blocks().swap(*first);
  parse_body_each(
      std::move(body), options,
      [&handed, &sink](velmora::Block block) {
        if (handed > 0) {
          --handed;
        } else {
          sink(std::move(block));
        }
      },
      {}, sizes, front_matter);
}

}  // namespace mirvel::parser
