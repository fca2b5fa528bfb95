#pragma once

// The intermediate parts the body's paragraphs become before the blocks of
// the document are assembled, and the list that holds them.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "velmora/ast.hpp"

namespace mirvel::reader {

// One body element converted, before lists are nested.
struct Part {
  enum class Role : std::uint8_t {
    Block,         // a block of its own, which closes every open list
    Continuation,  // belongs to the list item open at `level`, or the innermost one
    Item,          // starts an item of a list at `level`
  };

  velmora::Block block;
  Role role = Role::Block;
  bool ordered = false;  // Item: whether its list is numbered
  // Item: the list level; Continuation: the level of the item it continues
  // when `at_level`, else kept for the record only.
  std::uint64_t level = 0;
  // Continuation: a paragraph of a list level without a marker, which
  // continues the item open at its level, closing the lists nested deeper;
  // any other continues the innermost open item.
  bool at_level = false;
  // Continuation: a paragraph without numbering that continues a list item
  // by its indentation, `indent`, which decides the item it continues; Item:
  // the indentation of the item's text.
  bool indented = false;
  std::int32_t indent = 0;
  std::uint64_t num_id = 0;  // Item: the numbering instance
  std::uint64_t start = 1;   // Item: the number its list starts at
  // Item: its numbering instance restarts the numbers of its level, as one
  // list of its own does.
  bool restarts = false;
  // How many quotes the block stands inside when it follows a quote: the
  // whole quote steps its own indentation goes beyond what its style or list
  // level gives. A quote paragraph (`quote_text`) stands inside one more, its
  // block being the quote of its text.
  std::uint64_t quote_depth = 0;
  bool quote_text = false;
  // The paragraph carries the writer's quote mark: its depth places it in
  // quotes even where none is open.
  bool quote_marked = false;
  // The paragraph starts a quote of its own at this depth after a quote that
  // ends right before it (the writer's bookmark says so); 0 when it does not.
  std::uint64_t new_quote = 0;
  // Item: a heading that opens a list item, as the writer marks one.
  bool opens_item = false;
  // A code block's part: whether it holds a line yet. A language line holds
  // none, so that the first code line after it, even an empty one, is a line.
  bool code_lines = true;
};

Part block_part(velmora::Block block);
Part continuation_part(std::uint64_t level, velmora::Block block);

// The parts of a body in order. Consecutive code paragraphs are joined into
// one code block as they are added, so the last part can still change; the
// parts before it are settled. They are kept in chunks of a fixed size, so
// that the list never copies more than its first chunk as it grows, and a
// run of empty paragraphs, which a crafted body can hold millions of, is kept
// as one count.
class PartList {
 public:
  void add(Part part);

  // Hands the settled parts to `each` in order (a run of empty paragraphs as
  // that many parts); only the last part stays.
  template <typename Each>
  void drain_settled(const Each& each) {
    for (Chunk& chunk : chunks_) {
      for (Held& held : chunk) hand_on(held, each);
    }
    // The first chunk's room is kept for the parts still to come.
    chunks_.resize(std::min<std::size_t>(chunks_.size(), 1));
    if (!chunks_.empty()) chunks_.front().clear();
  }

  // Hands every part to `each` in order, releasing the chunks as they are
  // done; the list is left empty.
  template <typename Each>
  void drain(const Each& each) {
    for (Chunk& chunk : chunks_) {
      for (Held& held : chunk) hand_on(held, each);
      Chunk().swap(chunk);
    }
    chunks_.clear();
    if (last_) hand_on(*last_, each);
    last_.reset();
  }

 private:
  struct Held {
    Part part;
    std::uint64_t repeat = 1;  // how many equal empty paragraphs this stands for
  };
  using Chunk = std::vector<Held>;

  template <typename Each>
  static void hand_on(Held& held, const Each& each) {
    for (std::uint64_t i = 1; i < held.repeat; ++i) each(block_part(velmora::Para{}));
    each(std::move(held.part));
  }

  void settle(Held held);

  std::vector<Chunk> chunks_;
  std::optional<Held> last_;
};

// The blocks of the parts, lists flattened into their items' blocks.
velmora::Blocks flatten_parts(PartList parts);

}  // namespace mirvel::reader
