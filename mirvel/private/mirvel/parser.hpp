#pragma once

// Markdown text to a Pandoc document: a textual pre-pass, the GFM parser
// (cmark-gfm with tables, strikethrough, task lists, footnotes and our own
// dollar-math and inline-note syntax) and the mapping of its node tree onto
// Pandoc blocks and inlines.

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "mirvel/options.hpp"
#include "velmora/ast.hpp"
#include "velmora/pandoc.hpp"

struct cmark_node;

namespace mirvel::parser {

// Nesting depth of containers (blocks and inlines together) in a produced
// document. Deeper content is kept as the plain text of the innermost
// container that still fits, so that no recursive walk over the result (copy,
// comparison, destruction, writers) can exhaust the stack.
inline constexpr int MAX_NESTING = 500;

// The least node budget for footnote expansion (see ParseContext).
inline constexpr long long MIN_EXPANSION_BUDGET = 100000;

struct NotePieces;

// The state of one parse, handed to every node conversion.
struct ParseContext {
  // The footnote definition among the document's direct children that a
  // reference names, by the literal the parser gives the reference, with
  // its inlines parsed; nullptr for none. Once its copy is made it goes to
  // `release_definition`, where one is set.
  std::function<cmark_node*(std::string_view literal)> footnote_definition;
  std::function<void(cmark_node*)> release_definition;
  // Where set, a long definition is copied a block at a time instead: the
  // nodes of its tree, or -1 where it is short or there is none; then its
  // blocks, each given to `take` with its inlines parsed and released once
  // `take` returns.
  std::function<long long(std::string_view literal)> long_definition_nodes;
  std::function<void(std::string_view literal, const std::function<void(cmark_node*)>& take)>
      each_definition_block;
  // Where a long definition's copy goes instead of into its note (see
  // NotePieces): set while the next note may go there, cleared by the first
  // note made; and whether the definition's text names no note and holds no
  // inline note, picture or citation.
  const NotePieces* note_receiver = nullptr;
  std::function<bool(std::string_view literal)> streams_definition;
  ParseOptions options;
  // Definitions being expanded on the current path, by their references'
  // literal: a reference back to one of them would expand without end.
  std::set<std::string, std::less<>> expanding;
  // Node budget for footnote expansion: four times the document's nodes, at
  // least MIN_EXPANSION_BUDGET. Every reference copies its definition, so
  // definitions that reference each other several times would otherwise grow
  // the document exponentially; once spent, further references give empty
  // notes. The document is counted only when the copies pass the least budget:
  // the nodes of its whole tree (none when not set), or, where counting them
  // all needs more work, a number of them known to be at least the `enough`
  // asked for (the question is then asked again at the next copy).
  std::function<long long(long long enough)> count_document_nodes;
  long long expanded_nodes = 0;     // nodes copied into notes so far
  long long expansion_budget = -1;  // negative until counted
};

using velmora::BlockSink;

// Where a long top-level paragraph goes instead of the sink: its start, its
// inlines a piece at a time, its end. The pieces one after another are the
// paragraph's inlines.
struct ParagraphPieces {
  std::function<void()> open;
  std::function<void(velmora::Inlines)> add;
  std::function<void()> close;
  // Called, when set, right after `open` when nothing in the paragraph's
  // text can be right to left: its direction is then known before the
  // pieces that hold its first strong character, which may come last.
  std::function<void()> left_to_right = nullptr;
};

// Where a quote still open among the blocks of an item given a block at a
// time or of a top-level quote goes, as soon as its first block closes,
// instead of whole: its start, the blocks of each of its children one at a
// time (each child whole), its end. The blocks one after another are the
// quote's.
struct InnerQuotePieces {
  std::function<void()> open;
  std::function<void(velmora::Blocks)> add;
  std::function<void()> close;
};

// Where a list still open below a top-level block goes, as soon as its first
// items close, instead of whole: the list without its items, its items one
// at a time, its end. An item still open, of such a list or of a top-level
// list, goes a block at a time between open_item and close_item (without
// them, whole to `add`), and a list among its blocks comes again so, and a
// quote among them to `item_quote` (without it, whole to `add_to_item`): at
// every depth the events are those of the innermost list, item or quote
// open.
struct NestedListPieces {
  std::function<void(velmora::Block)> open;
  std::function<void(velmora::Blocks)> add;
  std::function<void()> close;
  std::function<void()> open_item;
  std::function<void(velmora::Blocks)> add_to_item;
  std::function<void()> close_item;
  InnerQuotePieces item_quote;
};

// Where a top-level list goes instead of the sink: the list without its
// items, then its items one at a time, then its end. The items one after
// another are the list's. Its last item, when it is still open as its first
// blocks close, goes a block at a time to the item events of `below`, and
// what is given open below that item to the rest of it, as at every depth:
// the events are those of the innermost list, item or quote open. Without
// them, such an item goes whole to `add`, such a block whole to the item.
struct ListPieces {
  std::function<void(velmora::Block)> open;
  std::function<void(velmora::Blocks)> add;
  std::function<void()> close;
  NestedListPieces below;
};

// Where a top-level table goes instead of the sink: the table without its
// rows (its alignments), then its rows one at a time, the header first,
// then its end.
struct TablePieces {
  std::function<void(const velmora::Table&)> open;
  std::function<void(velmora::Row)> add;
  std::function<void()> close;
};

// Where a top-level block quote goes instead of the sink: its start, the
// blocks of each of its children one at a time, its end. The blocks one
// after another are the quote's.
struct QuotePieces {
  std::function<void()> open;
  std::function<void(velmora::Blocks)> add;
  std::function<void()> close;
  // Where the quote's last block goes instead of `add` when it is a list or
  // a quote still open. Without them, such a block goes whole to `add`.
  NestedListPieces list;
  InnerQuotePieces quote;
};

// Where a long note goes instead of into its paragraph: its blocks one at a
// time between its start and end, handed on before the paragraph, or the
// piece of one, that refers to it. That paragraph then holds an empty note
// where it refers to it, its first note, which stands for the note handed
// on. Only a note of a top-level paragraph goes so, when no note comes
// before it in what is handed on with it and its definition names no note
// and holds no inline note, picture or citation: what its conversion takes
// in the order of the document (note numbers, link relations, pictures,
// citations, bookmarks, list instances) then comes in that order still.
struct NotePieces {
  std::function<void()> open;
  std::function<void(velmora::Blocks)> add;
  std::function<void()> close;
};

// The receivers of blocks that come in pieces; a block whose receiver is
// missing goes whole to the sink.
struct Pieces {
  const ParagraphPieces* paragraphs = nullptr;
  const ListPieces* lists = nullptr;
  const TablePieces* tables = nullptr;
  const QuotePieces* quotes = nullptr;
  const NotePieces* notes = nullptr;
};

// A paragraph whose text is longer than `long_paragraph` bytes is parsed a
// piece of about `piece` bytes at a time, so that its inline nodes, which
// take many times its bytes, never exist all at once; the pieces are short
// because the parser's emphasis pass, run at each link's end, scans the
// delimiters before the link: a paragraph of emphasis and links takes time
// in the square of the stretch parsed at once. The block structure
// of the text is parsed a chunk of whole lines at a time, each chunk ending
// at the first line end `chunk` bytes or more from its start (1: every line
// a chunk), so that only the blocks still open are held. A text that may
// define link references or footnotes has its block structure read once
// before for them, or, when it is no longer than `read_whole` bytes, read
// whole at once: its blocks, some 4 to 18 bytes a byte, cost less than a
// second reading.
struct PieceSizes {
  std::size_t long_paragraph = std::size_t{1} << 16;
  std::size_t piece = std::size_t{1} << 13;
  std::size_t chunk = std::size_t{1} << 16;
  std::size_t read_whole = std::size_t{1} << 20;
};

// Parses Markdown text (UTF-8; each byte of an invalid sequence becomes
// U+FFFD) into the top-level blocks of a document, handing each to `sink` as
// soon as it is converted, so that the whole document is never held at once.
// Never fails.
void parse_each(std::string_view markdown, const ParseOptions& options, const BlockSink& sink);

// Parses as parse_each does, but long top-level paragraphs go to
// `pieces.paragraphs` a piece at a time, top-level lists to `pieces.lists`
// an item at a time and top-level tables to `pieces.tables` a row at a time.
void parse_each_with_pieces(std::string_view markdown, const ParseOptions& options,
                            const BlockSink& sink, const Pieces& pieces, PieceSizes sizes = {});

// Parses as parse_each does, but the inline content of the whole text at
// once, before the first block is handed on (parse_each does so only when
// its footnotes need it): the same blocks, with the tree of the whole
// document held meanwhile.
void parse_each_whole(std::string_view markdown, const ParseOptions& options,
                      const BlockSink& sink);

// The blocks for one node at the given nesting depth (possibly none).
velmora::Blocks make_block(cmark_node* node, ParseContext& context, int depth = 0);

}  // namespace mirvel::parser
