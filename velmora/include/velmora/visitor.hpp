#pragma once

#include <functional>

#include "velmora/ast.hpp"

namespace velmora::visitor {

// Walks a document depth-first in document order, offering every block to
// visit_block and every inline to visit_inline; a derived visitor overrides
// the visit operations to change nodes in place. The walk reaches a node's
// children only through walk_block / walk_inline / walk_meta, so an override
// that does not call them cuts the walk off below that node.
class MutVisitor {
 public:
  virtual ~MutVisitor() = default;

  virtual void visit_vec_block(Blocks& blocks);
  virtual void visit_block(Block& block);
  virtual void visit_inline(Inline& inline_);

  // The default bodies of the visits: offer the node's children.
  void walk_block(Block& block);
  void walk_inline(Inline& inline_);
  void walk_meta(MetaValue& value);

 private:
  void visit_inlines(Inlines& inlines);
};

// Whether any inline of the blocks, at any depth, passes `test`: the walk
// stops at the first that does, and changes nothing.
bool any_inline(const Blocks& blocks, const std::function<bool(const Inline&)>& test);

}  // namespace velmora::visitor
