#pragma once

// The GFM parser as the Markdown conversion uses it: cmark-gfm with the
// table, strikethrough and task-list extensions and footnotes, plus two inline
// syntaxes of our own, dollar math and the opening of an inline note.

#include <cmark-gfm.h>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mirvel/parser.hpp"

struct cmark_map;

namespace mirvel::parser::cmark_internals {
class Arena;
}  // namespace mirvel::parser::cmark_internals

namespace mirvel::parser::gfm {

// A parsed document: the root node and the memory that holds the tree.
class Document {
 public:
  Document(std::unique_ptr<cmark_internals::Arena> arena, cmark_node* root);
  Document(Document&& other) noexcept;
  Document& operator=(Document&&) = delete;
  ~Document();

  cmark_node* get() const { return root_; }

  // While one is alive, what cmark allocates on this thread (the C strings
  // of literals, iterators) comes from the document's own memory, and goes
  // with it: meanwhile no other tree may be touched on this thread.
  class Use {
   public:
    explicit Use(const Document& document);
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

   private:
    cmark_internals::Arena* saved_;
  };

 private:
  std::unique_ptr<cmark_internals::Arena> arena_;
  cmark_node* root_;
};

// A step run on the document node once the block structure is complete, or
// on each top-level block once it is (see BlockByBlock), before any inline
// content is parsed: the contents of paragraphs, headings and cells are
// still their Markdown text.
using BlockPass = void (*)(cmark_node* root);

// Parses the text (valid UTF-8) into a document node; `tables` switches the
// table extension (off only where the tree serves to locate code). Parses may
// run on several threads at once.
Document parse_document(std::string_view text, bool tables = true,
                        BlockPass before_inlines = nullptr);

// The parse of a text's block structure a chunk of whole lines at a time
// (see BlockByBlock), and the lines of a text found going forward.
class BlockStream;
class LineFinder;

// A text parsed as parse_document parses it, but a top-level block at a
// time: the block structure is parsed a chunk of whole lines at a time, and
// each top-level block, once no later line can change it, is given with its
// inline content parsed, and released once the next one is. Link reference
// definitions and footnote definitions belong to the whole document: a text
// that may hold any (a "]:" in it) has its block structure parsed once
// before, keeping only those, or, if short, parsed whole at once first (see
// PieceSizes). The tree of a whole document holds about 35
// bytes per byte of Markdown, most of it inline nodes, and its blocks alone
// some 4 bytes per byte; this way only the blocks still open are held, with
// the block being given, and where the footnote definitions stand (each
// note is parsed where it is copied). A top-level list or
// table is given an item or a row at a time, each as it closes.
// The text must outlive the parse.
class BlockByBlock {
 public:
  BlockByBlock(std::string_view text, BlockPass before_inlines, PieceSizes sizes = {});
  BlockByBlock(const BlockByBlock&) = delete;
  BlockByBlock& operator=(const BlockByBlock&) = delete;
  ~BlockByBlock();

  // Whether every footnote definition is a top-level block with a label (a
  // later one of a label already defined is ignored). Otherwise where a
  // definition ends up and which one a reference names depends on every
  // reference of the document, and it has to be parsed whole.
  bool footnotes_resolvable() const { return resolvable_; }

  // The n-th footnote definition of the text (from 1), parsed anew from its
  // lines with its inline content, its own references numbered; nullptr for
  // none. A reference to the n-th gets the literal "n"; one to none becomes
  // the text "[^label]", as in a whole parse. Only the lines of each
  // definition are kept, not its tree: a note is parsed where a reference
  // copies it, and released with release_definition once copied.
  cmark_node* footnote_definition(std::size_t number);
  void release_definition(cmark_node* definition);
  // A definition whose lines are longer than a long paragraph is copied a
  // block at a time instead, so that its tree is never held whole: the
  // nodes of the tree footnote_definition would give (its blocks parsed one
  // at a time to count them, when not counted before), or -1 for a shorter
  // definition or none; and its blocks, parsed anew as footnote_definition
  // parses them, each given to `take` as soon as no later line can change it
  // and released once `take` returns.
  long long long_definition_nodes(std::size_t number);
  void each_definition_block(std::size_t number, const std::function<void(cmark_node*)>& take);
  // Whether the n-th definition's text names no note and holds no inline
  // note, picture or citation (no "@" at all, which may start one).
  bool definition_stands_alone(std::size_t number) const;

  // The next top-level block other than a footnote definition, with its
  // inline content parsed and its references numbered; nullptr after the
  // last. The block given before is released.
  cmark_node* next();
  // Releases the block next() gave at once, once it is converted, so that
  // its tree is not held beside what it became while that is handed on.
  void release_given();

  // Once next() gave nullptr: whether the text's last block is one that a
  // blank line after it closed (a paragraph, a heading, a rule or a table,
  // at the top level or last in a footnote definition there). The others
  // (lists, quotes, code, HTML) may take in text after a blank line.
  bool ends_closed() const;

  // The nodes of the tree parse_document gives of the text, or, while at
  // least `enough` of them are known without parsing further, that many or
  // more. Counting them all parses the rest of the text, with the inlines of
  // every block left, and holds it.
  long long whole_tree_nodes(long long enough);

  const Document& document() const { return document_; }

  // Whether the block given last is a paragraph too long to parse whole,
  // whose inlines come a piece at a time through next_piece().
  bool in_pieces() const { return long_paragraph_ != nullptr; }
  // The next piece of that paragraph: a paragraph node holding the inlines
  // of a stretch of its text, parsed as the whole paragraph would parse
  // them (no syntax crosses from one piece to the next), references
  // resolved; nullptr after the last. The piece given before is released.
  cmark_node* next_piece();
  // Whether the text of that paragraph may hold a right-to-left character,
  // as itself or as a character reference: where it cannot, the paragraph
  // is known to be left to right before its first strong character comes.
  bool pieces_may_hold_right_to_left() const;

  // Whether the block given last is a top-level list, table or block quote,
  // given as soon as it opens: its items, rows or blocks come one at a time
  // through next_child(), so that a long one is never held whole.
  bool in_children() const { return open_[0] != nullptr; }
  // The next child of that block, once no later line can change it,
  // with its inlines parsed as in the whole block; nullptr after the last.
  // The child given before is released.
  cmark_node* next_child();
  // Releases the child next_child() gave at once, once it is converted.
  void release_child();
  // Whether the child given last is given open (a list's last item, or a
  // quote's last block that is a list or a quote, still open), as soon as
  // its first child closes: its children come one at a time through
  // next_at(2), so that a long one is never held whole.
  bool child_in_children() const { return open_[1] != nullptr; }
  // The same at any depth below the top level (1 a child, 2 a grandchild):
  // whether the node given last at `depth` is given open, its children
  // coming through next_at(depth + 1), as for an item of a list whose items
  // are given so or a list or quote among the blocks of such an item; the
  // next child of the node given open at `depth` - 1, once no later line can
  // change it, with its inlines parsed as in the whole block (nullptr after
  // the last; the one given before is released); and its release.
  bool in_children_at(std::size_t depth) const {
    return depth < OPEN_DEPTHS && open_[depth] != nullptr;
  }
  cmark_node* next_at(std::size_t depth);
  void release_at(std::size_t depth);

  // How many levels down nodes may be given open.
  static constexpr std::size_t OPEN_DEPTHS = 12;

 private:
  // A footnote definition: where its lines stand in the text, from the start
  // of its first to the end of its last, and what is known of it.
  struct Definition {
    std::size_t begin = 0;
    std::size_t end = 0;
    long long nodes = -1;  // of its tree, once parsed
    bool referenced = false;
  };
  // The end of the next piece, at or after `from` + `length`: after a
  // letter, digit or "]" that a blank and a letter or digit follow, outside
  // the inline notes begun in the piece, or the end.
  std::size_t piece_end(std::size_t from, std::size_t length) const;
  void release_piece();
  void prepare_children_left(cmark_node* node, std::size_t depth);
  // Releases the node given, its nodes counted as released, and forgets it.
  void release_counted(cmark_node*& node);
  void collect_definitions(std::string_view text);
  void take_definitions(std::string_view text);
  bool keeps_definition(cmark_node* block, LineFinder& lines);
  // The block's task boxes and TeX delimiters, before its inlines.
  void settle(cmark_node* block, LineFinder& lines);
  cmark_node* next_block();
  // The definition's tree, parsed from its lines, settled and prepared.
  cmark_node* parse_definition(Definition& definition);
  // The same tree's blocks one at a time, each given to `take` and then
  // released; gives the nodes of the tree.
  long long parse_definition_blocks(const Definition& definition,
                                    const std::function<void(cmark_node*)>& take);
  void prepare(cmark_node* block);
  void parse_inlines(cmark_node* block);
  void resolve_references();

  Document document_;
  PieceSizes sizes_;
  BlockPass before_inlines_;
  bool has_boxes_;  // a "[" in the text: task items to tick by their box
  std::unique_ptr<LineFinder> lines_;
  std::unique_ptr<BlockStream> stream_;
  cmark_map* references_ = nullptr;  // the link reference definitions
  bool resolvable_ = true;
  std::string_view text_;
  std::vector<Definition> definitions_;
  std::unordered_map<std::string, std::size_t> definition_at_;  // by normalised label
  long long released_nodes_ = 0;                                // of the blocks given and released
  long long referenced_nodes_ = 0;   // of the definitions parsed for a reference
  long long whole_tree_nodes_ = -1;  // once counted
  bool rest_prepared_ = false;       // every block left has its inlines
  std::vector<cmark_node*> references_found_;
  cmark_node* long_paragraph_ = nullptr;  // given, its inlines in pieces
  std::size_t piece_from_ = 0;            // where its next piece starts
  cmark_node* piece_ = nullptr;           // given last
  // Given last at each depth (0 a top-level block, 1 its child and so on);
  // and those given open, their children one at a time.
  std::array<cmark_node*, OPEN_DEPTHS + 1> given_{};
  std::array<cmark_node*, OPEN_DEPTHS> open_{};
};

// The bytes of text whose block structure parses have read, in the whole
// process, since reset_parsed_bytes(): how far into a text a parse has read
// when it gives its first block.
std::size_t parsed_bytes();
void reset_parsed_bytes();

// The most memory parse trees held at once (their slabs and large blocks, in
// the whole process) since reset_held_peak(): what parsing costs, whether
// its slabs are taken afresh or reused from finished parses.
std::size_t held_bytes_peak();
void reset_held_peak();

// The slabs of finished parses kept for later ones (the process's and the
// calling thread's): their bytes, and their release.
std::size_t spare_slab_bytes();
void release_spare_slabs();

// The node kinds the conversion tells apart, including those of the
// extensions (whose node types are only known at run time).
enum class Kind {
  Document,
  BlockQuote,
  List,
  Item,
  TaskItem,
  CodeBlock,
  HtmlBlock,
  Paragraph,
  Heading,
  ThematicBreak,
  FootnoteDefinition,
  Table,
  TableRow,
  TableCell,
  Text,
  SoftBreak,
  LineBreak,
  Code,
  HtmlInline,
  Emph,
  Strong,
  Strikethrough,
  Link,
  Image,
  FootnoteReference,
  InlineMath,
  DisplayMath,
  // "^[": an inline note runs from here to the matching "]" among the
  // following siblings.
  NoteOpener,
  Other,
};

Kind kind_of(cmark_node* node);

// The literal text of a node (text, code, HTML, a code block's content),
// empty for other kinds; read in place, where asking the parser for it as a C
// string copies it into memory of its own first.
std::string_view literal(cmark_node* node);

// The TeX text of a math node.
std::string_view math_text(cmark_node* node);

// A code block's info string; a link's or image's destination and title
// (empty for other kinds), read in place.
std::string_view fence_info(cmark_node* node);
std::string_view url(cmark_node* node);
std::string_view title(cmark_node* node);

// Whether a task item's box is ticked.
bool task_checked(cmark_node* node);

}  // namespace mirvel::parser::gfm
