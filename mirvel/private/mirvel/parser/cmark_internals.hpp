#pragma once

// What the GFM parser takes from cmark-gfm beyond its public interface, in
// one place: the library's private headers, whose node, parser and chunk
// structures the parser reads and rewrites in place (its list of inline
// extensions, its document node before the parse is finished, its link
// references, the nodes' fields), through the accessors below, and the node
// types of the extensions, all checked against the one version of cmark-gfm
// they were written for; and the arena the parser's trees are allocated
// from, through cmark's allocator hooks. No other file includes the private
// headers or touches a field of those structures.

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cmark-gfm/chunk.h>
#include <cmark-gfm/houdini.h>
#include <cmark-gfm/inlines.h>
#include <cmark-gfm/parser.h>
#include <cmark-gfm/references.h>
#include <cmark-gfm/syntax_extension.h>
#include <cmark-gfm/utf8.h>
#include <cmark-gfm_version.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The structures above are no interface of cmark-gfm: another version may
// lay them out differently, which no compiler would notice.
static_assert(CMARK_GFM_VERSION == ((0 << 24) | (29 << 16) | (0 << 8) | 6),
              "the Markdown parser reaches into the private structures of cmark-gfm "
              "0.29.0.gfm.6 (mirvel/parser/cmark_internals.hpp); the installed cmark-gfm "
              "is another version: check those structures against it and update the check");

// The node types of the extensions, assigned as they are registered (their
// own headers, which declare them, are not installed). Telling the kinds apart
// by these values spares the comparison of type names for every node.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace mirvel::parser::cmark_internals {

// The fields of nodes, parsers and buffers, read and written in place. The
// library's own getters are calls for every node (and copy literals into C
// strings); these inline to a load or a store.

inline cmark_node_type node_type(const cmark_node* node) {
  return static_cast<cmark_node_type>(node->type);
}
inline cmark_node* first_child(const cmark_node* node) {
  return node->first_child;
}
inline cmark_node* last_child(const cmark_node* node) {
  return node->last_child;
}
inline cmark_node* next_sibling(const cmark_node* node) {
  return node->next;
}
// Whether a later line may still add to the block: the parser closes a
// block once no line can.
inline bool is_open(const cmark_node* node) {
  return (node->flags & CMARK_NODE__OPEN) != 0;
}
inline cmark_node* parent(const cmark_node* node) {
  return node->parent;
}
inline cmark_syntax_extension* syntax_extension(const cmark_node* node) {
  return node->extension;
}
inline void* user_data(const cmark_node* node) {
  return node->user_data;
}
inline int end_column(const cmark_node* node) {
  return node->end_column;
}

// Relinking without the library's checks, which would refuse the half-built
// trees of the inline pass: the neighbours are left to the caller.
inline void set_first_child(cmark_node* node, cmark_node* child) {
  node->first_child = child;
}
inline void set_last_child(cmark_node* node, cmark_node* child) {
  node->last_child = child;
}
inline void set_next_sibling(cmark_node* node, cmark_node* next) {
  node->next = next;
}
inline void set_previous_sibling(cmark_node* node, cmark_node* previous) {
  node->prev = previous;
}
inline void set_end_column(cmark_node* node, int column) {
  node->end_column = column;
}

// How the extension opens a block, called on every line it may open one.
inline cmark_open_block_func open_block_func(const cmark_syntax_extension* extension) {
  return extension->try_opening_block;
}

// The extension's answer to whether a node holds inlines, if it gives one.
inline cmark_contains_inlines_func contains_inlines_func(const cmark_syntax_extension* extension) {
  return extension->contains_inlines_func;
}

inline std::string_view view_of(const cmark_chunk& chunk) {
  return {reinterpret_cast<const char*>(chunk.data), static_cast<std::size_t>(chunk.len)};
}
inline std::string_view view_of(const cmark_strbuf& buffer) {
  return {reinterpret_cast<const char*>(buffer.ptr), static_cast<std::size_t>(buffer.size)};
}

// The literal of a text, code, HTML, footnote reference or definition node;
// a code block's content and info string; a link's or image's destination
// and title. Each is read from the member of the node's kind only.
inline std::string_view literal_text(const cmark_node* node) {
  return view_of(node->as.literal);
}
inline std::string_view code_text(const cmark_node* node) {
  return view_of(node->as.code.literal);
}
inline std::string_view code_info(const cmark_node* node) {
  return view_of(node->as.code.info);
}
inline std::string_view link_url(const cmark_node* node) {
  return view_of(node->as.link.url);
}
inline std::string_view link_title(const cmark_node* node) {
  return view_of(node->as.link.title);
}

// The text of a node that holds inlines, before its inline pass.
inline std::string_view unparsed_content(const cmark_node* node) {
  return view_of(node->content);
}

// Replaces the text of a node that holds inlines, before its inline pass,
// with a copy of `text`.
inline void set_unparsed_content(cmark_node* node, std::string_view text) {
  cmark_strbuf_set(&node->content, reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<bufsize_t>(text.size()));
}
// Ends the last line of the text of a node that holds inlines, before its
// inline pass, with a line end if it has none.
inline void end_unparsed_line(cmark_node* node) {
  if (node->content.size > 0 && node->content.ptr[node->content.size - 1] != '\n') {
    cmark_strbuf_putc(&node->content, '\n');
  }
}
// Drops the first `size` bytes of the text of a node that holds inlines,
// before its inline pass.
inline void drop_unparsed_prefix(cmark_node* node, std::size_t size) {
  cmark_strbuf_drop(&node->content, static_cast<bufsize_t>(size));
}
// Makes the literal a view of text that the node does not own.
inline void point_literal_at(cmark_node* node, std::string_view text) {
  node->as.literal = cmark_chunk{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                                 static_cast<bufsize_t>(text.size()), 0};
}
// Replaces the literal with a copy of the C string.
inline void set_literal(cmark_node* node, cmark_mem* mem, const char* text) {
  cmark_chunk_set_cstr(mem, &node->as.literal, text);
}
// Replaces the literal with the buffer's text, which it takes over.
inline void take_literal(cmark_node* node, cmark_mem* mem, cmark_strbuf& text) {
  cmark_chunk_free(mem, &node->as.literal);
  node->as.literal = cmark_chunk_buf_detach(&text);
}

inline void append(cmark_strbuf& buffer, std::string_view text) {
  cmark_strbuf_put(&buffer, reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<bufsize_t>(text.size()));
}

// The longest label the parser matches.
inline constexpr std::size_t MAX_LABEL_LENGTH = MAX_LINK_LABEL_LENGTH;

// The label case-folded, trimmed and its inner blanks collapsed, as the
// parser compares labels.
inline std::string folded_label(std::string_view label, cmark_mem* mem) {
  cmark_strbuf folded;
  cmark_strbuf_init(mem, &folded, 0);
  cmark_utf8proc_case_fold(&folded, reinterpret_cast<const std::uint8_t*>(label.data()),
                           static_cast<bufsize_t>(label.size()));
  cmark_strbuf_trim(&folded);
  cmark_strbuf_normalize_whitespace(&folded);
  std::string normalised(view_of(folded));
  cmark_strbuf_free(&folded);
  return normalised;
}

inline cmark_node* document_node(const cmark_parser* parser) {
  return parser->root;
}
inline cmark_mem* memory(const cmark_parser* parser) {
  return parser->mem;
}

// Puts a list of inline extensions in place for the parser's inline pass;
// gives the list before.
inline cmark_llist* set_inline_extensions(cmark_parser* parser, cmark_llist* extensions) {
  return std::exchange(parser->inline_syntax_extensions, extensions);
}

// The parser's link references, which stay its own.
inline cmark_map* references(const cmark_parser* parser) {
  return parser->refmap;
}

// Takes the link references over from the parser, which would free them as
// its parse ends.
inline cmark_map* take_references(cmark_parser* parser) {
  return std::exchange(parser->refmap, nullptr);
}

// cmark-gfm makes a link reference of four blocks: the reference, its label,
// its URL and its title, each buffer grown to half as much again as its text.
// The references made since this was last called on the map are moved into
// one block each, so that a text of very many definitions holds about their
// text and a small constant each.
void pack_new_references(cmark_map* map);

// The length of the link reference definition at the start of `text`, its
// reference added to `map`; 0 when none starts there. A paragraph takes its
// definitions so as it closes, one after another from its start. (The
// function is the library's own, which its shared library does not export:
// the archive is linked.)
inline std::size_t parse_link_definition(cmark_mem* mem, std::string_view text, cmark_map* map) {
  cmark_chunk chunk{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                    static_cast<bufsize_t>(text.size()), 0};
  return static_cast<std::size_t>(cmark_parse_reference_inline(mem, &chunk, map));
}

// The character that the character reference after a "&" at the start of
// `text` stands for, as the inline parser decodes it; empty when none
// starts there.
inline std::string decoded_reference(cmark_mem* mem, std::string_view text) {
  cmark_strbuf decoded;
  cmark_strbuf_init(mem, &decoded, 0);
  houdini_unescape_ent(&decoded, reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<bufsize_t>(text.size()));
  std::string character(view_of(decoded));
  cmark_strbuf_free(&decoded);
  return character;
}

// An empty map of link references, to be freed with cmark_map_free.
inline cmark_map* new_references(cmark_mem* mem) {
  return cmark_reference_map_new(mem);
}

// Moves every link reference of `from` into `to`, as though each were
// defined after those of `to`, in the order of `from`; `from` is then empty.
void move_references(cmark_map* from, cmark_map* to);

// Frees every link reference of the map, which is then empty.
void clear_references(cmark_map* map);

// Drops every link reference of the map whose label an earlier one has
// (the first definition of a label is the one that counts), so that a text
// defining one label again and again does not hold every copy. The map's
// list and its ages stay as cmark-gfm keeps them: newest first, each age the
// place of the reference among those kept.
void drop_repeated_references(cmark_map* map);

// Parses the inline content of one node with the parser's options.
inline void parse_inlines(cmark_parser* parser, cmark_node* node, cmark_map* references) {
  cmark_parse_inlines(parser, node, references, parser->options);
}

// In front of the header of a large block: its place in the arena's list.
struct Link {
  Link* previous;
  Link* next;
};

enum class BlockKind : std::size_t { Small, Large, Heap };

// The usable size of a block and where it comes from, in front of it.
struct Header {
  std::size_t word;

  static Header of(BlockKind kind, std::size_t size) {
    return {(size << 2) | static_cast<std::size_t>(kind)};
  }
  std::size_t size() const { return word >> 2; }
  BlockKind kind() const { return static_cast<BlockKind>(word & 3); }
};

constexpr std::size_t GRANULE = sizeof(Header);
constexpr std::size_t SIZE_CLASSES = 64;  // small blocks have up to 64 granules
constexpr std::size_t LARGEST_SMALL = SIZE_CLASSES * GRANULE;
constexpr std::size_t LARGEST_BLOCK = (SIZE_MAX >> 2) - sizeof(Link) - sizeof(Header);

inline Header* header_of(void* p) {
  return static_cast<Header*>(p) - 1;
}

// cmark-gfm allocates every node, literal, buffer and delimiter of a parse
// on its own: millions of small blocks for a large document, whose
// allocation and release through the general heap, and the walk over the
// tree to free it, took a large part of the whole conversion. A document
// therefore owns its memory: small blocks are carved from slabs, with a list
// per size of the freed ones for reuse; large blocks are on the heap, linked
// into a list. All of it goes in one sweep with the document, without
// visiting the tree. What cmark allocates while no document's memory is in
// use comes from the heap (Heap blocks), and the tree is walked to free it
// only while any such block is alive. A word in front of each block holds its
// size and kind; cmark needs no more than the alignment of a pointer.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // A small block: a freed one of its size class, or the next of the slab.
  // Defined here to be inlined into the allocation hooks, which the parser
  // calls for every node and text.
  void* allocate(std::size_t size) {
    const std::size_t granules = size == 0 ? 1 : (size + GRANULE - 1) / GRANULE;
    void*& list = free_[granules - 1];
    if (list != nullptr) {
      void* p = list;
      list = *static_cast<void**>(p);
      return p;
    }
    const std::size_t needed = (granules + 1) * GRANULE;
    if (needed > static_cast<std::size_t>(limit_ - cursor_)) take_slab();
    auto* header = reinterpret_cast<Header*>(cursor_);
    cursor_ += needed;
    *header = Header::of(BlockKind::Small, granules * GRANULE);
    return header + 1;
  }
  void release_small(void* p) {
    void*& list = free_[header_of(p)->size() / GRANULE - 1];
    *static_cast<void**>(p) = list;
    list = p;
  }
  void* allocate_large(std::size_t size);

  // Below the size the heap maps on its own (see also SlabPool).
  static constexpr std::size_t SLAB_SIZE = std::size_t{1} << 16;

 private:
  void take_slab();

  std::vector<void*> slabs_;
  std::byte* cursor_ = nullptr;
  std::byte* limit_ = nullptr;
  // Per size class in granules, a list of freed blocks linked through them.
  std::array<void*, SIZE_CLASSES> free_{};
  Link large_{&large_, &large_};  // the large blocks, around this sentinel
};

// cmark's allocator hooks, taking from the current arena.
extern cmark_mem arena_mem;

// Gives a block cmark allocated back: a small one to the current arena, a
// large one or one from the heap to the heap.
void release(void* p);

// Gives the memory of an unlinked subtree back to the current arena for
// reuse: the nodes, their buffers and their own texts; gives the number of
// nodes.
long long release_subtree(cmark_node* root);

// Makes the arena the current one on this thread; gives the one before.
Arena* make_current(Arena* arena);

// Makes an arena the current one for a scope.
class ArenaScope {
 public:
  explicit ArenaScope(Arena* arena) : saved_(make_current(arena)) {}
  ArenaScope(const ArenaScope&) = delete;
  ArenaScope& operator=(const ArenaScope&) = delete;
  ~ArenaScope() { make_current(saved_); }

 private:
  Arena* saved_;
};

// Whether any block cmark allocated while no arena was current is alive:
// only then does a tree need the walk that frees it node by node.
bool heap_blocks_alive();

// The slabs of finished parses kept for later ones, in the process's pool and
// the calling thread's cache: their bytes, and their release (parses under
// way keep theirs).
std::size_t spare_slab_bytes();
void release_spare_slabs();

// The most memory arenas held at once in the whole process since
// reset_held_peak().
std::size_t held_bytes_peak();
void reset_held_peak();

}  // namespace mirvel::parser::cmark_internals
