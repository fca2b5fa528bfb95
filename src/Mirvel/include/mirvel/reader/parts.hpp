#pragma once

// The intermediate parts the body's paragraphs become before the blocks of
// the document are assembled, and the list that holds them.

#include <cstdint>
#include <vector>

#include "velmora/ast.hpp"

namespace mirvel::reader {

// One body element converted, before lists are nested.
struct Part {
  enum class Role : std::uint8_t {
    Block,         // a block of its own, which closes every open list
    Continuation,  // belongs to the list item open at the innermost list
    Item,          // starts an item of a list at `level`
  };

  velmora::Block block;
  Role role = Role::Block;
  bool ordered = false;  // Item: whether its list is numbered
  // Item: the list level; Continuation: kept for the record only.
  std::uint64_t level = 0;
  std::uint64_t num_id = 0;  // Item: the numbering instance
};

Part block_part(velmora::Block block);
Part continuation_part(std::uint64_t level, velmora::Block block);

// The parts of a body in order. Consecutive code paragraphs are joined into
// one code block as they are added. The parts are kept in chunks of a fixed
// size, so that the list never copies more than its first chunk as it grows,
// and a run of empty paragraphs, which a crafted body can hold millions of,
// is kept as one count.
class PartList {
 public:
  void add(Part part);

  // Hands every part to `each` in order (a run of empty paragraphs as that
  // many parts), releasing the chunks as they are done; the list is left
  // empty.
  template <typename Each>
  void drain(Each each) {
    for (Chunk& chunk : chunks_) {
      for (Held& held : chunk) {
        for (std::uint64_t i = 1; i < held.repeat; ++i) each(block_part(velmora::Para{}));
        each(std::move(held.part));
      }
      Chunk().swap(chunk);
    }
    chunks_.clear();
  }

 private:
  struct Held {
    Part part;
    std::uint64_t repeat = 1;  // how many equal empty paragraphs this stands for
  };
  using Chunk = std::vector<Held>;

  Held* last();

  std::vector<Chunk> chunks_;
};

// The blocks of the parts, lists flattened into their items' blocks.
velmora::Blocks flatten_parts(PartList parts);

}  // namespace mirvel::reader
