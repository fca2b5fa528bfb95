#include "mirvel/parser/gfm.hpp"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace mirvel::parser::gfm {
namespace {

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
};

// Our nodes are code-span nodes told apart by their user data: table cells
// accept only the parser's own inline kinds, and a code span holds a literal
// and is never merged with neighbouring text.
char inline_math_tag;
char display_math_tag;
char note_opener_tag;

cmark_node* make_tagged(char* tag, const std::string& literal) {
  cmark_node* node = cmark_node_new_with_mem(CMARK_NODE_CODE, cmark_get_default_mem_allocator());
  cmark_node_set_literal(node, literal.c_str());
  cmark_node_set_user_data(node, tag);
  return node;
}

const Syntax& syntax();

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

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

// "$" TeX "$": the opener is followed by a non-blank, the closer follows a
// non-blank, is not escaped and is not followed by a digit (so "$5 and $6"
// stays text).
cmark_node* match_inline_math(cmark_inline_parser* in, SubjectMemo& m, int at) {
  int from = at + 1;
  if (from >= m.length || is_blank(cmark_inline_parser_peek_at(in, from))) return nullptr;
  if (from >= m.no_inline_closer_from) return nullptr;
  for (int i = from; i < m.length; ++i) {
    unsigned char c = cmark_inline_parser_peek_at(in, i);
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c != '$' || i == from || is_blank(cmark_inline_parser_peek_at(in, i - 1))) continue;
    if (i + 1 < m.length) {
      unsigned char next = cmark_inline_parser_peek_at(in, i + 1);
      if (next >= '0' && next <= '9') continue;
    }
    cmark_node* node = make_math(&inline_math_tag, in, from, i);
    cmark_inline_parser_set_offset(in, i + 1);
    return node;
  }
  m.no_inline_closer_from = from;
  return nullptr;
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
  cmark_mem* mem = cmark_get_default_mem_allocator();
  cmark_llist* chars = nullptr;
  chars = cmark_llist_append(mem, chars, reinterpret_cast<void*>(static_cast<std::uintptr_t>('$')));
  chars = cmark_llist_append(mem, chars, reinterpret_cast<void*>(static_cast<std::uintptr_t>('^')));
  cmark_syntax_extension_set_special_inline_chars(ext, chars);
  cmark_syntax_extension_set_match_inline_func(ext, match_inline);
  return ext;
}

const Syntax& syntax() {
  static const Syntax instance = [] {
    cmark_gfm_core_extensions_ensure_registered();
    Syntax s{};
    s.table = cmark_find_syntax_extension("table");
    s.strikethrough = cmark_find_syntax_extension("strikethrough");
    s.tasklist = cmark_find_syntax_extension("tasklist");
    s.ours = make_our_extension();
    return s;
  }();
  return instance;
}

bool has_type_string(cmark_node* node, const char* name) {
  return std::strcmp(cmark_node_get_type_string(node), name) == 0;
}

Kind extension_kind(cmark_node* node) {
  if (has_type_string(node, "strikethrough")) return Kind::Strikethrough;
  if (has_type_string(node, "table")) return Kind::Table;
  if (has_type_string(node, "table_row") || has_type_string(node, "table_header")) {
    return Kind::TableRow;
  }
  if (has_type_string(node, "table_cell")) return Kind::TableCell;
  return Kind::Other;
}

}  // namespace

Document parse_document(std::string_view text, bool tables) {
  // cmark-gfm switches the extensions' special characters on and off in a
  // process-wide table around every inline pass, so two parses at once would
  // miss each other's "$", "^", "~" and "|": parses take turns.
  static std::mutex parsing;
  std::lock_guard<std::mutex> lock(parsing);
  const Syntax& s = syntax();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
  if (tables) cmark_parser_attach_syntax_extension(parser, s.table);
  for (cmark_syntax_extension* ext : {s.strikethrough, s.tasklist, s.ours}) {
    cmark_parser_attach_syntax_extension(parser, ext);
  }
  memo = SubjectMemo{};
  cmark_parser_feed(parser, text.data(), text.size());
  Document document(cmark_parser_finish(parser));
  cmark_parser_free(parser);
  memo = SubjectMemo{};
  return document;
}

Kind kind_of(cmark_node* node) {
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT:
      return Kind::Document;
    case CMARK_NODE_BLOCK_QUOTE:
      return Kind::BlockQuote;
    case CMARK_NODE_LIST:
      return Kind::List;
    case CMARK_NODE_ITEM:
      return cmark_node_get_syntax_extension(node) == syntax().tasklist ? Kind::TaskItem
                                                                        : Kind::Item;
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
      void* tag = cmark_node_get_user_data(node);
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

std::string_view math_text(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text ? std::string_view(text) : std::string_view();
}

bool task_checked(cmark_node* node) {
  return cmark_gfm_extensions_get_tasklist_item_checked(node);
}

}  // namespace mirvel::parser::gfm
