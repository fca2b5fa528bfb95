#include "mirvel/parser/gfm.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mirvel/parser/cmark_internals.hpp"
#include "mirvel/parser/dollar_math.hpp"
#include "mirvel/parser/link_definitions.hpp"
#include "mirvel/unicode_text.hpp"
#include "velmora/ascii.hpp"

namespace mirvel::parser::gfm {

namespace {

using cmark_internals::first_child;
using cmark_internals::literal_text;
using cmark_internals::next_sibling;
using cmark_internals::node_type;
using cmark_internals::syntax_extension;

// What one inline subject (the text of one paragraph, heading or cell) is
// known not to hold any more. Remembering it keeps a paragraph full of
// unmatched dollars linear: each opener would otherwise scan to the end.
struct SubjectMemo {
  cmark_node* parent = nullptr;
  int length = 0;
  int no_inline_closer_from = 0;   // no closing "$" at or after this offset
  int no_display_closer_from = 0;  // no "$$" at or after this offset
};

thread_local SubjectMemo memo;

struct Syntax {
  cmark_syntax_extension* table;
  cmark_syntax_extension* strikethrough;
  cmark_syntax_extension* tasklist;
  cmark_syntax_extension* ours;
  // Called by the parser for the document node as its inline pass begins,
  // and for a last node added then, as it ends (see InlinePass).
  cmark_syntax_extension* hook;
};

// Our nodes are code-span nodes told apart by their user data: table cells
// accept only the parser's own inline kinds, and a code span holds a literal
// and is never merged with neighbouring text.
char inline_math_tag;
char display_math_tag;
char note_opener_tag;

cmark_node* make_tagged(char* tag, const std::string& literal) {
  cmark_node* node = cmark_node_new_with_mem(CMARK_NODE_CODE, &cmark_internals::arena_mem);
  cmark_node_set_literal(node, literal.c_str());
  cmark_node_set_user_data(node, tag);
  return node;
}

const Syntax& syntax();

// The subject length, found with the parser's end test (the chunk itself is
// opaque); the current offset is restored.
int subject_length(cmark_inline_parser* in) {
  int saved = cmark_inline_parser_get_offset(in);
  int low = saved;  // not at the end: there is a character here
  int high = saved + 1;
  while (true) {
    cmark_inline_parser_set_offset(in, high);
    if (cmark_inline_parser_is_eof(in)) break;
    low = high;
    high = high * 2 + 1;
  }
  while (high - low > 1) {  // low is inside, high is at or past the end
    int mid = low + (high - low) / 2;
    cmark_inline_parser_set_offset(in, mid);
    if (cmark_inline_parser_is_eof(in)) {
      high = mid;
    } else {
      low = mid;
    }
  }
  cmark_inline_parser_set_offset(in, saved);
  return high;
}

SubjectMemo& memo_for(cmark_node* parent, cmark_inline_parser* in) {
  if (memo.parent != parent) {
    memo = SubjectMemo{parent, subject_length(in), 0, 0};
    memo.no_inline_closer_from = memo.no_display_closer_from = memo.length + 1;
  }
  return memo;
}

cmark_node* make_math(char* tag, cmark_inline_parser* in, int from, int to) {
  std::string text;
  text.reserve(to - from);
  for (int i = from; i < to; ++i) text += static_cast<char>(cmark_inline_parser_peek_at(in, i));
  return make_tagged(tag, text);
}

// "$$" TeX "$$": the text up to the next "$$", which may span lines.
cmark_node* match_display_math(cmark_inline_parser* in, SubjectMemo& m, int at) {
  int from = at + 2;
  if (from >= m.no_display_closer_from) return nullptr;
  for (int i = from; i + 1 < m.length; ++i) {
    if (cmark_inline_parser_peek_at(in, i) == '$' &&
        cmark_inline_parser_peek_at(in, i + 1) == '$') {
      if (i == from) return nullptr;
      cmark_node* node = make_math(&display_math_tag, in, from, i);
      cmark_inline_parser_set_offset(in, i + 2);
      return node;
    }
  }
  m.no_display_closer_from = from;
  return nullptr;
}

// "$" TeX "$": the opener is followed by a non-blank and the closer is the
// one the shared rule finds.
cmark_node* match_inline_math(cmark_inline_parser* in, SubjectMemo& m, int at) {
  int from = at + 1;
  if (from >= m.length || dollar_math::is_blank(cmark_inline_parser_peek_at(in, from)))
    return nullptr;
  if (from >= m.no_inline_closer_from) return nullptr;
  const auto peek = [in](int i) { return cmark_inline_parser_peek_at(in, i); };
  const int close = dollar_math::inline_closer(peek, from, m.length);
  if (close < 0) {
    m.no_inline_closer_from = from;
    return nullptr;
  }
  cmark_node* node = make_math(&inline_math_tag, in, from, close);
  cmark_inline_parser_set_offset(in, close + 1);
  return node;
}

// Called for every character that no built-in syntax claims.
cmark_node* match_inline(cmark_syntax_extension*, cmark_parser*, cmark_node* parent,
                         unsigned char character, cmark_inline_parser* in) {
  if (character != '$' && character != '^') return nullptr;
  int at = cmark_inline_parser_get_offset(in);
  SubjectMemo& m = memo_for(parent, in);
  unsigned char next = at + 1 < m.length ? cmark_inline_parser_peek_at(in, at + 1) : 0;
  if (character == '^') {
    if (next != '[') return nullptr;
    cmark_inline_parser_set_offset(in, at + 2);
    return make_tagged(&note_opener_tag, "^[");
  }
  if (next == '$') return match_display_math(in, m, at);
  return match_inline_math(in, m, at);
}

cmark_syntax_extension* make_our_extension() {
  cmark_syntax_extension* ext = cmark_syntax_extension_new("mirvel_inline");
  cmark_syntax_extension_set_match_inline_func(ext, match_inline);
  return ext;
}

int inline_pass_hook(cmark_syntax_extension*, cmark_node* node);

cmark_syntax_extension* make_hook_extension() {
  cmark_syntax_extension* ext = cmark_syntax_extension_new("mirvel_inline_pass");
  cmark_syntax_extension_set_contains_inlines_func(ext, inline_pass_hook);
  return ext;
}

// The characters that end a run of text so that an inline extension sees
// them ("$" and "^" for ours, "~" for strikethrough, which also counts it as
// emphasis when it looks at the neighbours of "*" and "_"), registered once
// in the parser's process-wide table and never taken out. A parser registers
// its inline extensions' characters before its inline pass and takes them out
// after it, in that same table; parsers do not do so here (see
// parse_document), so parses on several threads need not take turns.
void register_special_characters(cmark_syntax_extension* strikethrough) {
  cmark_mem* mem = cmark_get_default_mem_allocator();
  cmark_syntax_extension* ours = cmark_syntax_extension_new("mirvel_characters");
  cmark_syntax_extension_set_match_inline_func(ours, match_inline);
  cmark_llist* chars = nullptr;
  for (const char c : {'$', '^'}) {
    chars = cmark_llist_append(mem, chars, reinterpret_cast<void*>(static_cast<std::uintptr_t>(c)));
  }
  cmark_syntax_extension_set_special_inline_chars(ours, chars);
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  cmark_parser_attach_syntax_extension(parser, strikethrough);
  cmark_parser_attach_syntax_extension(parser, ours);
  cmark_manage_extensions_special_characters(parser, 1);
  cmark_parser_free(parser);
  cmark_syntax_extension_free(mem, ours);
}

// The table extension's own way of opening a block.
cmark_open_block_func open_table_lines = nullptr;

// The table extension turns a paragraph whose last line is a table's header
// into the table, and makes the lines above the header a paragraph of their
// own, which never takes the link reference definitions at its start as a
// paragraph does when it closes: they would read as text. They are taken
// here, as the table opens, so that they count where they stand.
cmark_node* open_table_taking_definitions(cmark_syntax_extension* extension, int indented,
                                          cmark_parser* parser, cmark_node* container,
                                          unsigned char* input, int length) {
  const bool under_paragraph = node_type(container) == CMARK_NODE_PARAGRAPH;
  cmark_node* before = cmark_node_previous(container);
  cmark_node* opened = open_table_lines(extension, indented, parser, container, input, length);
  if (!under_paragraph || opened == nullptr || node_type(opened) != CMARK_NODE_TABLE) return opened;
  cmark_node* above = cmark_node_previous(opened);
  if (above == nullptr || above == before || node_type(above) != CMARK_NODE_PARAGRAPH) {
    return opened;
  }
  // Its last line, the one above the header, has lost its line end, which
  // a definition on it needs.
  cmark_internals::end_unparsed_line(above);
  const std::string_view lines = cmark_internals::unparsed_content(above);
  const std::size_t taken = link_definitions::take_leading(
      lines, cmark_internals::memory(parser), cmark_internals::references(parser), false);
  if (link_definitions::is_blank(lines.substr(taken))) {
    cmark_node_free(above);
  } else {
    cmark_internals::drop_unparsed_prefix(above, taken);
  }
  return opened;
}

const Syntax& syntax() {
  static const Syntax instance = [] {
    cmark_gfm_core_extensions_ensure_registered();
    Syntax s{};
    s.table = cmark_find_syntax_extension("table");
    open_table_lines = cmark_internals::open_block_func(s.table);
    cmark_syntax_extension_set_open_block_func(s.table, open_table_taking_definitions);
    s.strikethrough = cmark_find_syntax_extension("strikethrough");
    s.tasklist = cmark_find_syntax_extension("tasklist");
    s.ours = make_our_extension();
    s.hook = make_hook_extension();
    register_special_characters(s.strikethrough);
    return s;
  }();
  return instance;
}

// Whether the parser's inline pass parses the node's content.
bool contains_inlines(cmark_node* node) {
  cmark_syntax_extension* ext = syntax_extension(node);
  if (ext != nullptr) {
    if (const auto answer = cmark_internals::contains_inlines_func(ext)) {
      return answer(ext, node) != 0;
    }
  }
  return node_type(node) == CMARK_NODE_PARAGRAPH || node_type(node) == CMARK_NODE_HEADING;
}

// Visits the nodes of a subtree in document order, the root first, without
// the allocation of the parser's iterator; `visit` tells whether to go into
// the node's children.
template <typename Visit>
void visit_subtree(cmark_node* root, Visit visit) {
  cmark_node* node = root;
  while (true) {
    if (visit(node) && first_child(node) != nullptr) {
      node = first_child(node);
      continue;
    }
    while (node != root && next_sibling(node) == nullptr) node = cmark_internals::parent(node);
    if (node == root) return;
    node = next_sibling(node);
  }
}

// The parser takes a footnote reference's label from the text node after
// its "[", to the length of the source up to the "]". When the caret was
// written as an entity, that node is the decoded entity, freed by then, and
// the label is no text of the document: such a reference is given an empty
// label, and so stays text, as a reference to no definition does.
void drop_label_outside_subject(cmark_node* reference, const cmark_node* subject) {
  const std::string_view content = cmark_internals::unparsed_content(subject);
  const std::string_view label = literal_text(reference);
  const auto begin = reinterpret_cast<std::uintptr_t>(content.data());
  const auto end = begin + content.size();
  const auto at = reinterpret_cast<std::uintptr_t>(label.data());
  if (!label.empty() && (at < begin || at + label.size() > end)) {
    cmark_internals::point_literal_at(reference, content.substr(0, 0));
  }
}

// Calls `found` for each footnote reference in the inline content of a
// subject (a node that holds inlines), its label checked.
template <typename Found>
void for_each_reference(cmark_node* subject, Found found) {
  visit_subtree(subject, [&](cmark_node* node) {
    if (node_type(node) == CMARK_NODE_FOOTNOTE_REFERENCE) {
      drop_label_outside_subject(node, subject);
      found(node);
    }
    return true;
  });
}

// The same for the labels of a whole document, once its inlines are parsed.
void check_reference_labels(cmark_node* document) {
  visit_subtree(document, [](cmark_node* node) {
    if (syntax_extension(node) == syntax().hook) return false;  // the end of the inline pass
    if (!contains_inlines(node)) return true;
    for_each_reference(node, [](cmark_node*) {});
    return false;
  });
}

// The state of one parse's inline pass. The parser asks each node whether
// it holds inlines, in document order, and the extension of a node answers
// for it: the document node's (the hook) is asked first, once the block
// structure is complete, and puts the inline extensions in place; a node
// added then at the end of the document, asked last, takes them out again.
struct InlinePass {
  cmark_parser* parser;
  cmark_llist* inline_extensions;
  BlockPass before_inlines;
  cmark_node* last = nullptr;
  bool may_have_entities = true;  // the reference labels need checking
  // For BlockByBlock: the document node's hook takes the top-level blocks
  // and the link references out of the parser's reach instead.
  bool blocks_only = false;
  cmark_node* first_block = nullptr;
  cmark_node* last_block = nullptr;
  cmark_map* references = nullptr;
};

thread_local InlinePass* inline_pass = nullptr;

class InlinePassScope {
 public:
  explicit InlinePassScope(InlinePass& pass) : saved_(std::exchange(inline_pass, &pass)) {}
  InlinePassScope(const InlinePassScope&) = delete;
  InlinePassScope& operator=(const InlinePassScope&) = delete;
  ~InlinePassScope() { inline_pass = saved_; }

 private:
  InlinePass* saved_;
};

// The parser's inline pass has already stepped from the document node to its
// first child when it asks the document node: the placeholder put there
// before the text (see BlockByBlock). The blocks after it are unlinked, so
// that the pass ends there, and the link references are taken, which the
// parser frees as the parse ends.
void take_blocks(InlinePass& pass, cmark_node* document) {
  cmark_node* placeholder = first_child(document);
  pass.first_block = next_sibling(placeholder);
  if (pass.first_block != nullptr) {
    pass.last_block = cmark_internals::last_child(document);
    cmark_internals::set_previous_sibling(pass.first_block, nullptr);
    cmark_internals::set_next_sibling(placeholder, nullptr);
    cmark_internals::set_last_child(document, placeholder);
  }
  pass.references = cmark_internals::take_references(pass.parser);
}

int inline_pass_hook(cmark_syntax_extension*, cmark_node* node) {
  InlinePass& pass = *inline_pass;
  if (pass.blocks_only) {
    cmark_node_set_syntax_extension(node, nullptr);
    take_blocks(pass, node);
    return 0;
  }
  if (node == pass.last) {
    cmark_internals::set_inline_extensions(pass.parser, nullptr);
    if (pass.may_have_entities) check_reference_labels(cmark_node_parent(node));
    return 0;
  }
  cmark_node_set_syntax_extension(node, nullptr);
  if (pass.before_inlines != nullptr) pass.before_inlines(node);
  // Without children there is no inline pass to bracket.
  if (cmark_node_first_child(node) == nullptr) return 0;
  cmark_internals::set_inline_extensions(pass.parser, pass.inline_extensions);
  pass.last =
      cmark_node_new_with_mem(CMARK_NODE_THEMATIC_BREAK, cmark_internals::memory(pass.parser));
  cmark_node_set_syntax_extension(pass.last, syntax().hook);
  cmark_node_append_child(node, pass.last);
  return 0;
}

Kind extension_kind(cmark_node* node) {
  const cmark_node_type type = node_type(node);
  if (type == CMARK_NODE_STRIKETHROUGH) return Kind::Strikethrough;
  if (type == CMARK_NODE_TABLE) return Kind::Table;
  if (type == CMARK_NODE_TABLE_ROW) return Kind::TableRow;  // the header row too
  if (type == CMARK_NODE_TABLE_CELL) return Kind::TableCell;
  return Kind::Other;
}

}  // namespace

Document::Document(std::unique_ptr<cmark_internals::Arena> arena, cmark_node* root)
    : arena_(std::move(arena)), root_(root) {}

Document::Document(Document&& other) noexcept
    : arena_(std::move(other.arena_)), root_(std::exchange(other.root_, nullptr)) {}

Document::~Document() {
  // Heap blocks of the tree need the walk; the rest goes with the arena.
  if (root_ == nullptr || !cmark_internals::heap_blocks_alive()) return;
  const cmark_internals::ArenaScope scope(arena_.get());
  cmark_node_free(root_);
}

Document::Use::Use(const Document& document)
    : saved_(cmark_internals::make_current(document.arena_.get())) {}

Document::Use::~Use() {
  cmark_internals::make_current(saved_);
}

namespace {

cmark_parser* new_parser(bool tables) {
  const Syntax& s = syntax();
  cmark_parser* parser =
      cmark_parser_new_with_mem(CMARK_OPT_FOOTNOTES, &cmark_internals::arena_mem);
  if (tables) cmark_parser_attach_syntax_extension(parser, s.table);
  for (cmark_syntax_extension* ext : {s.strikethrough, s.tasklist, s.ours}) {
    cmark_parser_attach_syntax_extension(parser, ext);
  }
  return parser;
}

// Whether the task box of the item that starts at `column` (counted in
// bytes from 1) of the line is ticked; none when no box follows the marker on
// that line.
std::optional<bool> box_ticked(std::string_view line, int column) {
  std::size_t i = column < 1 ? 0 : static_cast<std::size_t>(column - 1);
  if (i >= line.size()) return std::nullopt;
  if (line[i] == '-' || line[i] == '*' || line[i] == '+') {
    ++i;
  } else {
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i < line.size() && (line[i] == '.' || line[i] == ')')) ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i + 2 >= line.size() || line[i] != '[' || line[i + 2] != ']') return std::nullopt;
  return line[i + 1] == 'x' || line[i + 1] == 'X';
}

// Where the line that holds `from` ends, as the parser ends one: at the
// first "\n" or "\r" from `from`, or npos. A search for either character
// (find_first_of) looks each byte up in the pair; two searches of one
// character each scan a line at the speed of memchr.
std::size_t line_end(std::string_view text, std::size_t from) {
  const std::size_t feed = text.find('\n', from);
  const std::size_t stop = std::min(feed, text.size());
  const std::size_t carriage = text.substr(0, stop).find('\r', from);
  return carriage != std::string_view::npos ? carriage : feed;
}

}  // namespace

// The lines of a text, numbered from 1 and found going forward from the one
// asked for last: the task items of a tree, and of the blocks of a text one
// after another, come in the order of their lines. A line ends as the
// parser ends one, with "\n", "\r\n" or "\r".
class LineFinder {
 public:
  explicit LineFinder(std::string_view text) : text_(text) {}

  // The line without its line end; none past the last.
  std::optional<std::string_view> line(int number) {
    if (number < 1) return std::nullopt;
    if (number < number_) {  // back to the start
      number_ = 1;
      start_ = 0;
    }
    for (; number_ < number; ++number_) {
      const std::size_t end = line_end(text_, start_);
      if (end == std::string_view::npos) return std::nullopt;
      start_ = end + (text_.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    const std::size_t end = std::min(line_end(text_, start_), text_.size());
    return text_.substr(start_, end - start_);
  }

 private:
  std::string_view text_;
  int number_ = 1;
  std::size_t start_ = 0;  // of line number_
};

namespace {

// The task list extension ticks an item when "[x]" or "[X]" stands anywhere
// in its first line, text and link text included ("- [ ] see [x](u)"); the
// box after the item's marker alone says it.
void tick_task_item_by_its_box(cmark_node* node, LineFinder& lines) {
  if (node_type(node) != CMARK_NODE_ITEM || syntax_extension(node) != syntax().tasklist) return;
  const auto line = lines.line(cmark_node_get_start_line(node));
  if (!line) return;
  if (const auto ticked = box_ticked(*line, cmark_node_get_start_column(node))) {
    cmark_gfm_extensions_set_tasklist_item_checked(node, *ticked);
  }
}

void tick_task_items_by_their_box(cmark_node* root, LineFinder& lines) {
  visit_subtree(root, [&](cmark_node* node) {
    tick_task_item_by_its_box(node, lines);
    return true;
  });
}

// The bytes of text parsers have read, in the whole process.
std::atomic<std::size_t> parsed_total{0};

void feed_lines(cmark_parser* parser, std::string_view text) {
  cmark_parser_feed(parser, text.data(), text.size());
  parsed_total.fetch_add(text.size(), std::memory_order_relaxed);
}

}  // namespace

Document parse_document(std::string_view text, bool tables, BlockPass before_inlines) {
  const Syntax& s = syntax();
  auto arena = std::make_unique<cmark_internals::Arena>();
  const cmark_internals::ArenaScope scope(arena.get());
  cmark_parser* parser = new_parser(tables);
  // The parser registers and takes out the special characters of the inline
  // extensions in its list around its inline pass, in a table shared by the
  // whole process: with the list empty at those two moments it leaves the
  // table alone, and the list is put in place for the pass itself.
  InlinePass pass{parser, cmark_internals::set_inline_extensions(parser, nullptr), before_inlines};
  pass.may_have_entities = text.find('&') != std::string_view::npos;
  memo = SubjectMemo{};
  feed_lines(parser, text);
  cmark_node_set_syntax_extension(cmark_internals::document_node(parser), s.hook);
  cmark_node* root = nullptr;
  {
    const InlinePassScope running(pass);
    root = cmark_parser_finish(parser);
  }
  cmark_internals::set_inline_extensions(parser, pass.inline_extensions);
  cmark_parser_free(parser);
  if (pass.last != nullptr) cmark_node_free(pass.last);
  memo = SubjectMemo{};
  if (root != nullptr && text.find('[') != std::string_view::npos) {
    LineFinder lines(text);
    tick_task_items_by_their_box(root, lines);
  }
  return Document(std::move(arena), root);
}

namespace {

long long count_subtree(cmark_node* root) {
  long long nodes = 0;
  visit_subtree(root, [&nodes](cmark_node*) {
    ++nodes;
    return true;
  });
  return nodes;
}

// Joins each run of adjacent text nodes into its first node, as the parser's
// own consolidation does, walking the subtree in place instead of with the
// parser's iterator (an allocation, and an event or two for every node).
void join_adjacent_texts(cmark_node* root, cmark_mem* mem) {
  cmark_strbuf joined;
  cmark_strbuf_init(mem, &joined, 0);
  visit_subtree(root, [&](cmark_node* node) {
    if (node_type(node) != CMARK_NODE_TEXT || next_sibling(node) == nullptr ||
        node_type(next_sibling(node)) != CMARK_NODE_TEXT) {
      return true;
    }
    cmark_strbuf_clear(&joined);
    cmark_internals::append(joined, literal_text(node));
    for (cmark_node* text = next_sibling(node);
         text != nullptr && node_type(text) == CMARK_NODE_TEXT;) {
      cmark_internals::append(joined, literal_text(text));
      cmark_internals::set_end_column(node, cmark_internals::end_column(text));
      cmark_node* next = next_sibling(text);
      cmark_node_free(text);
      text = next;
    }
    cmark_internals::take_literal(node, mem, joined);
    return true;
  });
  cmark_strbuf_free(&joined);
}

bool is_ascii_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A footnote label as the parser compares labels: case-folded, trimmed,
// inner blanks collapsed; empty when nothing is left. ASCII without blanks,
// as labels mostly are, only needs lower-casing.
std::string normalised_label(std::string_view label) {
  if (label.empty()) return {};
  if (std::none_of(label.begin(), label.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 || is_ascii_blank(c);
      })) {
    std::string lowered(label);
    for (char& c : lowered) c = velmora::ascii_lower(c);
    return lowered;
  }
  return cmark_internals::folded_label(label, &cmark_internals::arena_mem);
}

// Whether the last block of a parsed text is one that the blank line after
// it closed (see BlockByBlock::ends_closed).
bool last_block_closed(cmark_node* root) {
  cmark_node* last = cmark_internals::last_child(root);
  while (last != nullptr && node_type(last) == CMARK_NODE_FOOTNOTE_DEFINITION) {
    last = cmark_internals::last_child(last);
  }
  if (last == nullptr) return false;
  const Kind kind = kind_of(last);
  return kind == Kind::Paragraph || kind == Kind::Heading || kind == Kind::ThematicBreak ||
         kind == Kind::Table;
}

// The end of the chunk of whole lines that starts at `from`: after the
// first line end `size` bytes or more from it, or the end of the text.
std::size_t chunk_end(std::string_view text, std::size_t from, std::size_t size) {
  const std::size_t least = from + std::min(std::max<std::size_t>(size, 1), text.size() - from);
  const std::size_t at = line_end(text, least - 1);
  if (at == std::string_view::npos) return text.size();
  return text.compare(at, 2, "\r\n") == 0 ? at + 2 : at + 1;
}

}  // namespace

// The parser keeps only the document's last top-level block open: every one
// before it is closed, and no later line can change it. Its inline
// extensions are in place only while a block's inlines are parsed, so that
// as the parse finishes its own inline pass leaves the process's table of
// special characters alone (see parse_document); that pass does nothing,
// the document node's hook taking the blocks left and the link references.
class BlockStream {
 public:
  BlockStream(std::string_view text, std::size_t chunk)
      : text_(text),
        chunk_(chunk),
        parser_(new_parser(true)),
        inline_extensions_(cmark_internals::set_inline_extensions(parser_, nullptr)) {}
  BlockStream(const BlockStream&) = delete;
  BlockStream& operator=(const BlockStream&) = delete;
  ~BlockStream() {
    cmark_internals::set_inline_extensions(parser_, inline_extensions_);
    cmark_parser_free(parser_);
  }

  // The first top-level block that no later line can change, or a list or
  // table, which no later line makes another block, as soon as it opens;
  // reading as many chunks as that takes. nullptr once every block is taken.
  cmark_node* first_closed() {
    while (true) {
      cmark_node* first = first_child(root());
      if (first != nullptr && (finished() || first != cmark_internals::last_child(root()) ||
                               given_in_children(first) || gives_open_definition(first))) {
        return first;
      }
      if (finished()) return nullptr;
      read_chunk();
    }
  }

  // The first child left of `block`, a top-level list, table or quote, or
  // a child of one given open, once no later line can change it: the parser
  // closes a child as the next one opens, and the last as the block closes,
  // when a block follows it or the text ends. A child given open (see
  // given_open) comes as soon as its own first child is closed, to be given
  // a child at a time. Reads as many chunks as that takes; nullptr once the
  // block is closed and empty.
  cmark_node* first_closed_child(cmark_node* block) {
    while (true) {
      cmark_node* child = first_child(block);
      const bool closed = finished() || (cmark_internals::parent(block) == root()
                                             ? block != cmark_internals::last_child(root())
                                             : !cmark_internals::is_open(block));
      if (closed || (child != nullptr &&
                     (child != cmark_internals::last_child(block) || given_open(child)))) {
        return child;
      }
      read_chunk();
    }
  }

  // Whether a node is given open, a child at a time: it stands where a node
  // is given open (see stands_open), it is still open, and no later line can
  // change its first child (a later one follows it, or it is given open).
  bool given_open(cmark_node* node) const {
    if (finished() || !cmark_internals::is_open(node) || !stands_open(node)) return false;
    cmark_node* last = cmark_internals::last_child(node);
    return first_child(node) != last || (last != nullptr && given_open(last));
  }

  // Whether a node below the top level stands where it is given open: an
  // item of a list whose items are given one at a time (a top-level list, or
  // a list standing so), a list or a quote among the blocks of an item
  // standing so or of a top-level quote (a quote's own blocks go whole);
  // fewer than BlockByBlock::OPEN_DEPTHS levels down.
  bool stands_open(cmark_node* node) const {
    for (std::size_t depth = 1; depth < BlockByBlock::OPEN_DEPTHS; ++depth) {
      cmark_node* parent = cmark_internals::parent(node);
      if (parent == nullptr) return false;
      const cmark_node_type parent_type = node_type(parent);
      if (node_type(node) == CMARK_NODE_ITEM) {
        if (cmark_internals::parent(parent) == root()) return true;
      } else if (node_type(node) == CMARK_NODE_LIST) {
        if (parent_type == CMARK_NODE_BLOCK_QUOTE) return cmark_internals::parent(parent) == root();
        if (parent_type != CMARK_NODE_ITEM) return false;
      } else if (node_type(node) == CMARK_NODE_BLOCK_QUOTE) {
        if (parent_type == CMARK_NODE_BLOCK_QUOTE) return cmark_internals::parent(parent) == root();
        if (parent_type != CMARK_NODE_ITEM) return false;
      } else {
        return false;
      }
      node = parent;
    }
    return false;
  }

  static bool given_in_children(cmark_node* block) {
    return node_type(block) == CMARK_NODE_LIST || node_type(block) == CMARK_NODE_TABLE ||
           node_type(block) == CMARK_NODE_BLOCK_QUOTE;
  }

  // A reading for the definitions alone takes a footnote definition as soon
  // as it opens too, its blocks to be released as they close.
  void give_definitions_open() { gives_definitions_open_ = true; }
  bool gives_open_definition(cmark_node* block) const {
    return gives_definitions_open_ && node_type(block) == CMARK_NODE_FOOTNOTE_DEFINITION;
  }

  // The link references are taken from another reading of the text: the
  // parser's own copies go as each chunk is read.
  void forget_references() { forgets_references_ = true; }

  // Reads the rest of the text: its blocks are then all closed.
  void read_rest() {
    while (!finished()) read_chunk();
  }

  bool finished() const { return root_ != nullptr; }
  cmark_node* root() const { return finished() ? root_ : cmark_internals::document_node(parser_); }
  bool ends_closed() const { return ends_closed_; }

  // The link reference definitions: the parser's own until its parse is
  // finished, then taken from it.
  cmark_map* references() const {
    return finished() ? references_ : cmark_internals::references(parser_);
  }

  cmark_mem* memory() const { return cmark_internals::memory(parser_); }

  void parse_inlines(cmark_node* node, cmark_map* references) {
    cmark_internals::set_inline_extensions(parser_, inline_extensions_);
    cmark_internals::parse_inlines(parser_, node, references);
    cmark_internals::set_inline_extensions(parser_, nullptr);
  }

 private:
  void read_chunk() {
    if (read_ == text_.size()) return finish();
    const std::size_t end = chunk_end(text_, read_, chunk_);
    feed_lines(parser_, text_.substr(read_, end - read_));
    read_ = end;
    take_open_definitions();
    if (forgets_references_) {
      cmark_internals::clear_references(cmark_internals::references(parser_));
    } else {
      drop_repeated_references();
      cmark_internals::pack_new_references(cmark_internals::references(parser_));
    }
  }

  // A paragraph of link reference definitions, line after line, is held
  // whole until it closes and takes them: those of a long one that no later
  // line can change are taken as they come (see link_definitions). One of
  // which none can be taken (it holds other lines first, or a definition
  // still open) is left alone from then on.
  void take_open_definitions() {
    cmark_node* open = cmark_internals::document_node(parser_);
    while (cmark_internals::last_child(open) != nullptr &&
           cmark_internals::is_open(cmark_internals::last_child(open))) {
      open = cmark_internals::last_child(open);
    }
    const std::string_view lines = cmark_internals::unparsed_content(open);
    if (node_type(open) != CMARK_NODE_PARAGRAPH || lines.size() < chunk_) return;
    const HeldParagraph held{open, cmark_node_get_start_line(open)};
    if (held == held_paragraph_) return;
    cmark_map* into = forgets_references_ ? nullptr : cmark_internals::references(parser_);
    const std::size_t taken = link_definitions::take_leading(lines, memory(), into, true);
    if (taken == 0) {
      held_paragraph_ = held;
    } else {
      cmark_internals::drop_unparsed_prefix(open, taken);
    }
  }

  // The parser keeps every definition of a link reference, the repeated ones
  // too: they go once they outnumber the rest, so that the map holds about
  // what is distinct in it, in time linear in the definitions.
  void drop_repeated_references() {
    cmark_map* map = cmark_internals::references(parser_);
    if (map == nullptr || map->size < 2 * distinct_references_ + REFERENCES_AT_ONCE) return;
    cmark_internals::drop_repeated_references(map);
    distinct_references_ = map->size;
  }

  // The parser's inline pass, once it has stepped from the document node to
  // its first child, asks the document node's hook, which takes the blocks
  // after that child: a placeholder put there, the pass ends with it.
  void finish() {
    InlinePass pass{parser_, nullptr, nullptr};
    pass.blocks_only = true;
    cmark_node* document = cmark_internals::document_node(parser_);
    cmark_node_prepend_child(
        document, cmark_node_new_with_mem(CMARK_NODE_THEMATIC_BREAK, &cmark_internals::arena_mem));
    cmark_node_set_syntax_extension(document, syntax().hook);
    {
      const InlinePassScope running(pass);
      root_ = cmark_parser_finish(parser_);
    }
    references_ = pass.references;
    cmark_node_free(first_child(root_));
    cmark_internals::set_first_child(root_, pass.first_block);
    cmark_internals::set_last_child(root_, pass.last_block);
    ends_closed_ = last_block_closed(root_);
  }

  std::string_view text_;
  std::size_t chunk_;
  std::size_t read_ = 0;  // the bytes fed to the parser
  cmark_parser* parser_;
  cmark_llist* inline_extensions_;
  cmark_node* root_ = nullptr;  // once finished
  cmark_map* references_ = nullptr;
  bool ends_closed_ = false;
  // The link references left after their repeated ones last went.
  unsigned int distinct_references_ = 0;
  bool forgets_references_ = false;
  bool gives_definitions_open_ = false;
  // The open paragraph left alone, by its node and its first line (a later
  // paragraph may take the node's place).
  struct HeldParagraph {
    cmark_node* node = nullptr;
    int start_line = 0;
    bool operator==(const HeldParagraph&) const = default;
  };
  HeldParagraph held_paragraph_;
  static constexpr unsigned int REFERENCES_AT_ONCE = 1024;
};

BlockByBlock::BlockByBlock(std::string_view text, BlockPass before_inlines, PieceSizes sizes)
    : document_(std::make_unique<cmark_internals::Arena>(), nullptr),
      sizes_(sizes),
      before_inlines_(before_inlines),
      has_boxes_(text.find('[') != std::string_view::npos),
      lines_(std::make_unique<LineFinder>(text)),
      text_(text) {
  const Document::Use use(document_);
  stream_ = std::make_unique<BlockStream>(text, sizes_.chunk);
  stream_->give_definitions_open();
  // Every link reference or footnote definition holds one.
  if (text.find("]:") != std::string_view::npos) {
    if (text.size() <= sizes_.read_whole) {
      take_definitions(text);
    } else {
      collect_definitions(text);
      // Unless the text takes the whole road, the first reading's are the
      // ones looked up: two maps of every definition would hold them twice.
      if (references_ != nullptr) stream_->forget_references();
    }
  }
  // A text without definitions: the parser's own map, which stays empty.
  if (references_ == nullptr) references_ = stream_->references();
}

BlockByBlock::~BlockByBlock() {
  const Document::Use use(document_);
  stream_.reset();
}

// The first parse of the block structure, for the link references and the
// footnote definitions only; every other block is released as it closes.
void BlockByBlock::collect_definitions(std::string_view text) {
  BlockStream stream(text, sizes_.chunk);
  LineFinder lines(text);
  // A footnote definition's line starts with "[^".
  const bool footnotes = text.find("[^") != std::string_view::npos;
  // A child released as it closes: a definition among them (a quote's
  // child may be one) stands inside another block, as does one inside them.
  const auto release = [this, footnotes, &lines](cmark_node* node) {
    cmark_node_unlink(node);
    if (footnotes && node_type(node) == CMARK_NODE_FOOTNOTE_DEFINITION) resolvable_ = false;
    if (footnotes) keeps_definition(node, lines);
    if (resolvable_) cmark_internals::release_subtree(node);
    return resolvable_;
  };
  stream.give_definitions_open();
  while (cmark_node* block = stream.first_closed()) {
    if (stream.gives_open_definition(block)) {
      // Of a definition only where its lines stand is kept: its blocks go
      // as they close, and a long note is never held whole.
      while (cmark_node* child = stream.first_closed_child(block)) {
        if (!release(child)) return;
      }
    } else if (BlockStream::given_in_children(block)) {
      // Its children go as they close, and the children of a child given
      // open: a long list, table, quote or item is never held whole.
      while (cmark_node* child = stream.first_closed_child(block)) {
        if (!stream.given_open(child)) {
          if (!release(child)) return;
          continue;
        }
        // The closed children of the child and of an open list among them.
        for (cmark_node* open = child; open != nullptr && stream.given_open(open);
             open = cmark_internals::last_child(open)) {
          while (first_child(open) != cmark_internals::last_child(open)) {
            if (!release(first_child(open))) return;
          }
        }
      }
    }
    cmark_node_unlink(block);
    if (footnotes) keeps_definition(block, lines);
    if (!resolvable_) return;
    cmark_internals::release_subtree(block);
  }
  references_ = stream.references();
}

// The text read whole at once: its footnote definitions are taken out of its
// blocks.
void BlockByBlock::take_definitions(std::string_view text) {
  stream_->read_rest();
  references_ = stream_->references();
  // A footnote definition's line starts with "[^".
  if (text.find("[^") == std::string_view::npos) return;
  LineFinder lines(text);
  for (cmark_node* block = first_child(stream_->root()); block != nullptr && resolvable_;) {
    cmark_node* next = next_sibling(block);
    if (keeps_definition(block, lines)) {
      cmark_node_unlink(block);
      cmark_internals::release_subtree(block);
    }
    block = next;
  }
}

// Keeps the lines of the block if it is a footnote definition; notes
// whether the footnotes are resolvable still: no definition below the top
// level, none without a label.
bool BlockByBlock::keeps_definition(cmark_node* block, LineFinder& lines) {
  bool nested = false;
  visit_subtree(block, [&nested, block](cmark_node* node) {
    nested = nested || (node != block && node_type(node) == CMARK_NODE_FOOTNOTE_DEFINITION);
    return !nested;
  });
  if (nested) resolvable_ = false;
  if (!resolvable_ || node_type(block) != CMARK_NODE_FOOTNOTE_DEFINITION) return false;
  std::string label = normalised_label(literal_text(block));
  if (label.empty()) {
    resolvable_ = false;
    return false;
  }
  // A later definition of a label already defined is ignored, as the whole
  // parse ignores it: it is released with the other blocks.
  if (!definition_at_.emplace(std::move(label), definitions_.size()).second) return false;
  const std::optional<std::string_view> first = lines.line(cmark_node_get_start_line(block));
  const std::optional<std::string_view> last = lines.line(cmark_node_get_end_line(block));
  Definition definition;
  if (first && last) {
    definition.begin = static_cast<std::size_t>(first->data() - text_.data());
    definition.end = static_cast<std::size_t>(last->data() + last->size() - text_.data());
    // And its line end.
    if (text_.compare(definition.end, 2, "\r\n") == 0) {
      definition.end += 2;
    } else if (definition.end < text_.size()) {
      ++definition.end;
    }
  }
  definitions_.push_back(definition);
  return true;
}

// A definition's lines, then a line that continues no block open in them
// and so closes every one (a rule cannot be a lazy line of a paragraph),
// parsed as the whole text parsed them.
cmark_node* BlockByBlock::parse_definition(Definition& definition) {
  const std::string_view text = text_.substr(definition.begin, definition.end - definition.begin);
  cmark_parser* parser = new_parser(true);
  feed_lines(parser, text);
  if (!text.ends_with('\n') && !text.ends_with('\r')) feed_lines(parser, "\n");
  feed_lines(parser, "***\n");
  cmark_node* block = first_child(cmark_internals::document_node(parser));
  if (block != nullptr) cmark_node_unlink(block);
  cmark_parser_free(parser);
  if (block == nullptr) {  // no lines: the definition's were not found
    definition.nodes = 0;
    return nullptr;
  }
  LineFinder lines(text);
  settle(block, lines);
  prepare(block);
  if (definition.nodes < 0) definition.nodes = count_subtree(block);
  return block;
}

cmark_node* BlockByBlock::footnote_definition(std::size_t number) {
  if (number < 1 || number > definitions_.size()) return nullptr;
  const Document::Use use(document_);
  Definition& definition = definitions_[number - 1];
  const bool counted = definition.nodes >= 0;
  cmark_node* block = parse_definition(definition);
  // Counted for whole_tree_nodes as named by a reference.
  if (!counted) referenced_nodes_ += definition.nodes;
  return block;
}

long long BlockByBlock::long_definition_nodes(std::size_t number) {
  if (number < 1 || number > definitions_.size()) return -1;
  Definition& definition = definitions_[number - 1];
  if (definition.end - definition.begin <= sizes_.long_paragraph) return -1;
  if (definition.nodes < 0) {
    const Document::Use use(document_);
    definition.nodes = parse_definition_blocks(definition, [](cmark_node*) {});
    // Counted for whole_tree_nodes as named by a reference.
    referenced_nodes_ += definition.nodes;
  }
  return definition.nodes;
}

bool BlockByBlock::definition_stands_alone(std::size_t number) const {
  if (number < 1 || number > definitions_.size()) return false;
  const Definition& definition = definitions_[number - 1];
  const std::string_view text = text_.substr(definition.begin, definition.end - definition.begin);
  // Its own label's "[^" opens it.
  const std::string_view body = text.substr(std::min(text.size(), text.find("]:")));
  return body.find("[^") == std::string_view::npos && body.find("^[") == std::string_view::npos &&
         body.find("![") == std::string_view::npos && body.find('@') == std::string_view::npos;
}

void BlockByBlock::each_definition_block(std::size_t number,
                                         const std::function<void(cmark_node*)>& take) {
  if (number < 1 || number > definitions_.size()) return;
  const Document::Use use(document_);
  parse_definition_blocks(definitions_[number - 1], take);
}

// As parse_definition, a chunk of lines at a time: the parser keeps only the
// definition's last block open, so every one before it is closed.
long long BlockByBlock::parse_definition_blocks(const Definition& definition,
                                                const std::function<void(cmark_node*)>& take) {
  const std::string_view text = text_.substr(definition.begin, definition.end - definition.begin);
  cmark_parser* parser = new_parser(true);
  LineFinder lines(text);
  long long nodes = 0;
  const auto give_closed = [&](bool all) {
    cmark_node* note = first_child(cmark_internals::document_node(parser));
    if (note == nullptr) return;
    while (cmark_node* block = first_child(note)) {
      if (!all && block == cmark_internals::last_child(note)) return;
      cmark_node_unlink(block);
      settle(block, lines);
      prepare(block);
      nodes += count_subtree(block);
      take(block);
      cmark_internals::release_subtree(block);
    }
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = chunk_end(text, at, sizes_.chunk);
    feed_lines(parser, text.substr(at, end - at));
    at = end;
    give_closed(false);
  }
  if (!text.ends_with('\n') && !text.ends_with('\r')) feed_lines(parser, "\n");
  feed_lines(parser, "***\n");
  give_closed(true);
  // And the definition's own node.
  if (first_child(cmark_internals::document_node(parser)) != nullptr) ++nodes;
  cmark_parser_free(parser);
  return nodes;
}

void BlockByBlock::release_definition(cmark_node* definition) {
  const Document::Use use(document_);
  cmark_internals::release_subtree(definition);
}

bool BlockByBlock::ends_closed() const {
  return stream_->ends_closed();
}

void BlockByBlock::settle(cmark_node* block, LineFinder& lines) {
  if (has_boxes_) tick_task_items_by_their_box(block, lines);
  if (before_inlines_ != nullptr) before_inlines_(block);
}

// The footnote definitions of the text are taken before its first block is:
// those left here, copies of a first parse's, go as they close.
cmark_node* BlockByBlock::next_block() {
  while (cmark_node* block = stream_->first_closed()) {
    if (node_type(block) != CMARK_NODE_FOOTNOTE_DEFINITION) return block;
    // Where its lines stand is kept: its blocks go as they close.
    while (cmark_node* child = stream_->first_closed_child(block)) {
      cmark_node_unlink(child);
      cmark_internals::release_subtree(child);
    }
    cmark_node_unlink(block);
    cmark_internals::release_subtree(block);
  }
  return nullptr;
}

void BlockByBlock::release_given() {
  release_counted(given_[0]);
}

void BlockByBlock::release_child() {
  release_at(1);
}

void BlockByBlock::release_at(std::size_t depth) {
  release_counted(given_[depth]);
}

void BlockByBlock::release_counted(cmark_node*& node) {
  if (node == nullptr) return;
  const Document::Use use(document_);
  cmark_node_unlink(node);
  released_nodes_ += cmark_internals::release_subtree(node);
  node = nullptr;
}

cmark_node* BlockByBlock::next() {
  const Document::Use use(document_);
  // A block given in children is closed before it goes: its children left
  // are read out.
  while (open_[0] != nullptr && next_child() != nullptr) {
  }
  open_[0] = nullptr;
  release_given();
  release_piece();
  long_paragraph_ = nullptr;
  cmark_node* block = next_block();
  given_[0] = block;
  if (block != nullptr && BlockStream::given_in_children(block)) {
    open_[0] = block;
    return block;
  }
  if (block != nullptr && !rest_prepared_) {
    settle(block, *lines_);
    if (node_type(block) == CMARK_NODE_PARAGRAPH &&
        cmark_internals::unparsed_content(block).size() > sizes_.long_paragraph) {
      long_paragraph_ = block;
      piece_from_ = 0;
    } else {
      prepare(block);
    }
  }
  return block;
}

cmark_node* BlockByBlock::next_child() {
  return next_at(1);
}

cmark_node* BlockByBlock::next_at(std::size_t depth) {
  const Document::Use use(document_);
  // A node given open is closed before it goes: its children left are read
  // out.
  if (depth < open_.size()) {
    while (open_[depth] != nullptr && next_at(depth + 1) != nullptr) {
    }
    open_[depth] = nullptr;
  }
  release_at(depth);
  cmark_node* node = stream_->first_closed_child(open_[depth - 1]);
  given_[depth] = node;
  if (node != nullptr && depth < open_.size() && stream_->given_open(node)) {
    open_[depth] = node;
    // An item's own box; its children are settled as they come.
    if (has_boxes_) tick_task_item_by_its_box(node, *lines_);
    return node;
  }
  if (node != nullptr && !rest_prepared_) {
    settle(node, *lines_);
    prepare(node);
  }
  return node;
}

namespace {

// The characters that stand as text where a syntax that could reach past
// them was left open: unmatched emphasis, strikethrough, brackets, code
// span, math and autolink or HTML openers (and their closers, and escaped
// ones, which are only counted in too).
constexpr std::string_view OPEN_MARKS = "*_~[]`$<";

// Whether one sibling list of a piece leaves no syntax open: no text holds
// a mark above, but for a "]" that closes an inline note opened before it
// among the siblings, as the conversion closes one (a "[" in the note would
// hold it open, and is a mark above), and every note opened is closed.
bool siblings_leave_nothing_open(cmark_node* parent) {
  std::size_t open_notes = 0;
  for (cmark_node* node = first_child(parent); node != nullptr; node = next_sibling(node)) {
    if (kind_of(node) == Kind::NoteOpener) {
      ++open_notes;
      continue;
    }
    if (node_type(node) != CMARK_NODE_TEXT) continue;
    for (const char c : literal_text(node)) {
      if (c == ']' && open_notes > 0) {
        --open_notes;
      } else if (OPEN_MARKS.find(c) != std::string_view::npos) {
        return false;
      }
    }
  }
  return open_notes == 0;
}

// Whether the inlines of a piece leave no syntax open, in any of its
// sibling lists.
bool leaves_nothing_open(cmark_node* piece) {
  bool closed = true;
  visit_subtree(piece, [&closed](cmark_node* node) {
    if (closed && first_child(node) != nullptr) closed = siblings_leave_nothing_open(node);
    return closed;
  });
  return closed;
}

}  // namespace

// A piece ends at a single blank between two other characters: no inline
// syntax ends there that could end elsewhere, since what a delimiter or an
// opener is depends on its neighbours, and a blank stands beside the one
// before it in either parse (the end of the text counts as one). (The
// parser trims blanks at the end of a text it parses, which is why the
// blank goes with the next piece.) Syntax that spans the blank leaves its
// marks as text in the piece, which then grows (see leaves_nothing_open).
// A blank inside an inline note, its brackets counted from
// the piece's start, is passed over: a piece ending there would be parsed
// again, and in a line of notes every piece might end so.
std::size_t BlockByBlock::piece_end(std::size_t from, std::size_t length) const {
  const std::string_view text = cmark_internals::unparsed_content(long_paragraph_);
  const std::size_t least = std::max<std::size_t>(from + length, from + 1);
  std::size_t in_note = 0;  // brackets open since a note's "^["
  for (std::size_t at = from; at + 1 < text.size(); ++at) {
    if (text[at] == '[' && (in_note > 0 || (at > from && text[at - 1] == '^'))) {
      ++in_note;
    } else if (text[at] == ']' && in_note > 0) {
      --in_note;
    }
    if (at < least || in_note > 0) continue;
    if (text[at] == ' ' && !dollar_math::is_blank(text[at - 1]) &&
        !dollar_math::is_blank(text[at + 1])) {
      return at;
    }
  }
  return text.size();
}

// The paragraph itself, when it is its one piece, goes with it in next().
void BlockByBlock::release_piece() {
  cmark_node* piece = std::exchange(piece_, nullptr);
  if (piece == nullptr || piece == long_paragraph_) return;
  released_nodes_ += cmark_internals::release_subtree(piece);
}

// A stretch whose inlines leave some syntax open may close it further on: it
// grows to twice its length and is parsed again, until it closes everything
// or reaches the paragraph's end, so the text is parsed at most about twice.
cmark_node* BlockByBlock::next_piece() {
  const Document::Use use(document_);
  release_piece();
  const std::string_view text = cmark_internals::unparsed_content(long_paragraph_);
  if (piece_from_ >= text.size()) return nullptr;
  cmark_mem* mem = stream_->memory();
  for (std::size_t length = sizes_.piece;; length *= 2) {
    const std::size_t end = piece_end(piece_from_, length);
    if (piece_from_ == 0 && end == text.size()) {
      // A paragraph with nowhere to end a piece is parsed as it stands.
      prepare(long_paragraph_);
      piece_from_ = end;
      piece_ = long_paragraph_;
      return piece_;
    }
    cmark_node* piece = cmark_node_new_with_mem(CMARK_NODE_PARAGRAPH, mem);
    cmark_internals::set_unparsed_content(piece, text.substr(piece_from_, end - piece_from_));
    prepare(piece);
    if (end == text.size() || leaves_nothing_open(piece)) {
      piece_from_ = end;
      piece_ = piece;
      return piece;
    }
    cmark_internals::release_subtree(piece);
  }
}

bool BlockByBlock::pieces_may_hold_right_to_left() const {
  const std::string_view text = cmark_internals::unparsed_content(long_paragraph_);
  if (unicode_text::has_rtl(text)) return true;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const std::string character =
        cmark_internals::decoded_reference(stream_->memory(), text.substr(at + 1));
    if (unicode_text::has_rtl(character)) return true;
  }
  return false;
}

// The whole parse's tree holds the document node, the blocks other than
// definitions, and the definitions any reference names, wherever the
// reference is: in a definition no reference names too.
long long BlockByBlock::whole_tree_nodes(long long enough) {
  if (whole_tree_nodes_ >= 0) return whole_tree_nodes_;
  const long long known = 1 + released_nodes_ + referenced_nodes_;
  if (known >= enough) return known;
  const Document::Use use(document_);
  stream_->read_rest();
  long long nodes = 1 + released_nodes_;
  for (cmark_node* block = first_child(stream_->root()); block != nullptr;
       block = next_sibling(block)) {
    if (node_type(block) == CMARK_NODE_FOOTNOTE_DEFINITION) continue;
    if (block == open_[0]) {
      prepare_children_left(block, 1);
    } else if (block != given_[0]) {
      settle(block, *lines_);
      prepare(block);
    }
    nodes += count_subtree(block);
  }
  rest_prepared_ = true;
  // Each definition's references name others: every one is parsed once.
  for (Definition& definition : definitions_) {
    if (definition.nodes >= 0) continue;
    if (cmark_node* block = parse_definition(definition)) cmark_internals::release_subtree(block);
  }
  for (const Definition& definition : definitions_) {
    if (definition.referenced) nodes += definition.nodes;
  }
  whole_tree_nodes_ = nodes;
  return nodes;
}

// The children not yet given of a node given open, at `depth` below the top
// level, and those not yet given of a child given open; those before went
// with their nodes counted.
void BlockByBlock::prepare_children_left(cmark_node* node, std::size_t depth) {
  for (cmark_node* child = first_child(node); child != nullptr; child = next_sibling(child)) {
    if (depth < open_.size() && child == open_[depth]) {
      prepare_children_left(child, depth + 1);
    } else if (child != given_[depth]) {
      settle(child, *lines_);
      prepare(child);
    }
  }
}

// The block's inlines as the whole parse leaves them: references resolved,
// then adjacent texts joined.
void BlockByBlock::prepare(cmark_node* block) {
  references_found_.clear();
  parse_inlines(block);
  resolve_references();
  join_adjacent_texts(block, stream_->memory());
}

// Parses the content of each node that holds inlines, in document order, and
// notes the footnote references found in it.
void BlockByBlock::parse_inlines(cmark_node* block) {
  visit_subtree(block, [this](cmark_node* node) {
    if (!contains_inlines(node)) return true;
    memo = SubjectMemo{};
    stream_->parse_inlines(node, references_);
    for_each_reference(node,
                       [this](cmark_node* reference) { references_found_.push_back(reference); });
    return false;
  });
  memo = SubjectMemo{};
}

void BlockByBlock::resolve_references() {
  for (cmark_node* reference : references_found_) {
    const std::string_view label = literal_text(reference);
    auto found = definition_at_.end();
    if (!label.empty() && label.size() <= cmark_internals::MAX_LABEL_LENGTH &&
        !definition_at_.empty()) {
      found = definition_at_.find(normalised_label(label));
    }
    if (found != definition_at_.end()) {
      const std::size_t at = found->second;
      cmark_internals::set_literal(reference, stream_->memory(), std::to_string(at + 1).c_str());
      definitions_[at].referenced = true;
      continue;
    }
    std::string text = "[^";
    text.append(label);
    text += ']';
    cmark_node* replacement = cmark_node_new_with_mem(CMARK_NODE_TEXT, stream_->memory());
    cmark_node_set_literal(replacement, text.c_str());
    cmark_node_insert_after(reference, replacement);
    cmark_node_free(reference);
  }
}

std::size_t held_bytes_peak() {
  return cmark_internals::held_bytes_peak();
}

void reset_held_peak() {
  cmark_internals::reset_held_peak();
}

std::size_t parsed_bytes() {
  return parsed_total.load(std::memory_order_relaxed);
}

void reset_parsed_bytes() {
  parsed_total.store(0, std::memory_order_relaxed);
}

std::size_t spare_slab_bytes() {
  return cmark_internals::spare_slab_bytes();
}

void release_spare_slabs() {
  cmark_internals::release_spare_slabs();
}

// Read from the node's fields: the conversion asks for every node, some
// more than once.
Kind kind_of(cmark_node* node) {
  switch (node_type(node)) {
    case CMARK_NODE_DOCUMENT:
      return Kind::Document;
    case CMARK_NODE_BLOCK_QUOTE:
      return Kind::BlockQuote;
    case CMARK_NODE_LIST:
      return Kind::List;
    case CMARK_NODE_ITEM:
      return syntax_extension(node) == syntax().tasklist ? Kind::TaskItem : Kind::Item;
    case CMARK_NODE_CODE_BLOCK:
      return Kind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK:
      return Kind::HtmlBlock;
    case CMARK_NODE_PARAGRAPH:
      return Kind::Paragraph;
    case CMARK_NODE_HEADING:
      return Kind::Heading;
    case CMARK_NODE_THEMATIC_BREAK:
      return Kind::ThematicBreak;
    case CMARK_NODE_FOOTNOTE_DEFINITION:
      return Kind::FootnoteDefinition;
    case CMARK_NODE_TEXT:
      return Kind::Text;
    case CMARK_NODE_SOFTBREAK:
      return Kind::SoftBreak;
    case CMARK_NODE_LINEBREAK:
      return Kind::LineBreak;
    case CMARK_NODE_CODE: {
      const void* tag = cmark_internals::user_data(node);
      if (tag == &inline_math_tag) return Kind::InlineMath;
      if (tag == &display_math_tag) return Kind::DisplayMath;
      if (tag == &note_opener_tag) return Kind::NoteOpener;
      return Kind::Code;
    }
    case CMARK_NODE_HTML_INLINE:
      return Kind::HtmlInline;
    case CMARK_NODE_EMPH:
      return Kind::Emph;
    case CMARK_NODE_STRONG:
      return Kind::Strong;
    case CMARK_NODE_LINK:
      return Kind::Link;
    case CMARK_NODE_IMAGE:
      return Kind::Image;
    case CMARK_NODE_FOOTNOTE_REFERENCE:
      return Kind::FootnoteReference;
    default:
      return extension_kind(node);
  }
}

std::string_view literal(cmark_node* node) {
  switch (node_type(node)) {
    case CMARK_NODE_HTML_BLOCK:
    case CMARK_NODE_TEXT:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_CODE:
    case CMARK_NODE_FOOTNOTE_REFERENCE:
    case CMARK_NODE_FOOTNOTE_DEFINITION:
      return literal_text(node);
    case CMARK_NODE_CODE_BLOCK:
      return cmark_internals::code_text(node);
    default:
      return {};
  }
}

std::string_view math_text(cmark_node* node) {
  return literal(node);
}

std::string_view fence_info(cmark_node* node) {
  return node_type(node) == CMARK_NODE_CODE_BLOCK ? cmark_internals::code_info(node)
                                                  : std::string_view();
}

std::string_view url(cmark_node* node) {
  return node_type(node) == CMARK_NODE_LINK || node_type(node) == CMARK_NODE_IMAGE
             ? cmark_internals::link_url(node)
             : std::string_view();
}

std::string_view title(cmark_node* node) {
  return node_type(node) == CMARK_NODE_LINK || node_type(node) == CMARK_NODE_IMAGE
             ? cmark_internals::link_title(node)
             : std::string_view();
}

bool task_checked(cmark_node* node) {
  return cmark_gfm_extensions_get_tasklist_item_checked(node);
}

}  // namespace mirvel::parser::gfm
