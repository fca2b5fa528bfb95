/*
 * Walks a document tree depth first and in place, so that a subclass can inspect or edit nodes by
 * overriding only the hooks it needs. The visit functions are the hooks and by default just
 * descend; the walk functions pick out a node's children by its type and hand them back to the
 * hooks. An override that still wants the children must therefore call the matching walk function
 * itself, and doing so before or after its own work decides whether parents or children are
 * handled first. The search at the end is built on the same walk.
 */
#include "velmora/visitor.hpp"

#include <type_traits>

namespace velmora::visitor {

namespace {

// Variants whose only children are one list of inlines.
template <typename T>
constexpr bool holds_inline_content = std::is_same_v<T, Plain> || std::is_same_v<T, Para> ||
                                      std::is_same_v<T, Header> || holds_inlines<T>();

}  // namespace

void MutVisitor::visit_vec_block(Blocks& blocks) {
  // Elements are passed by reference, so an override can replace a block, but it should not resize
  // this list while the loop runs.
  for (Block& block : blocks) visit_block(block);
}

void MutVisitor::visit_block(Block& block) {
  walk_block(block);
}

void MutVisitor::visit_inline(Inline& inline_) {
  walk_inline(inline_);
}

void MutVisitor::visit_inlines(Inlines& inlines) {
  for (Inline& inline_ : inlines) visit_inline(inline_);
}

void MutVisitor::walk_block(Block& block) {
  std::visit(
      [this](auto& node) {
        using T = std::decay_t<decltype(node)>;
        // The test is made at compile time, so node.content is only compiled for node types that
        // have it.
        if constexpr (holds_inline_content<T>) {
          visit_inlines(node.content);
        } else if constexpr (std::is_same_v<T, LineBlock>) {
          for (Inlines& line : node.lines) visit_inlines(line);
        } else if constexpr (std::is_same_v<T, BlockQuote> || std::is_same_v<T, Div>) {
          visit_vec_block(node.content);
        } else if constexpr (std::is_same_v<T, OrderedList> || std::is_same_v<T, BulletList>) {
          for (Blocks& item : node.items) visit_vec_block(item);
        } else if constexpr (std::is_same_v<T, DefinitionList>) {
          for (Definition& entry : node.items) {
            visit_inlines(entry.term);
            for (Blocks& definition : entry.definitions) visit_vec_block(definition);
          }
        } else if constexpr (std::is_same_v<T, Table>) {
          visit_inlines(*node.caption);
          for (Cell& cell : *node.header) visit_vec_block(cell);
          for (Row& row : *node.rows) {
            for (Cell& cell : row) visit_vec_block(cell);
          }
        }
        // CodeBlock, RawBlock, HorizontalRule and Null have no children.
      },
      static_cast<BlockVariant&>(block));
}

void MutVisitor::walk_inline(Inline& inline_) {
  std::visit(
      [this](auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (holds_inline_content<T>) {
          visit_inlines(node.content);
        } else if constexpr (std::is_same_v<T, Cite>) {
          // Citation prefixes and suffixes are inline lists of their own, visited before the
          // cite's content.
          for (Citation& citation : *node.citations) {
            visit_inlines(citation.citationPrefix);
            visit_inlines(citation.citationSuffix);
          }
          visit_inlines(node.content);
        } else if constexpr (std::is_same_v<T, Note>) {
          visit_vec_block(node.content);
        }
        // Str, Code, Space, SoftBreak, LineBreak, Math and RawInline have no children.
      },
      static_cast<InlineVariant&>(inline_));
}

void MutVisitor::walk_meta(MetaValue& value) {
  std::visit(
      [this](auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, MetaMap>) {
          // Nested metadata recurses directly rather than through a hook, so overrides see only
          // the inlines and blocks inside it, not the map keys.
          for (auto& [key, entry] : node.entries) walk_meta(*entry);
        } else if constexpr (std::is_same_v<T, MetaList>) {
          for (MetaValue& item : node.items) walk_meta(item);
        } else if constexpr (std::is_same_v<T, MetaInlines>) {
          visit_inlines(node.content);
        } else if constexpr (std::is_same_v<T, MetaBlocks>) {
          visit_vec_block(node.content);
        }
        // MetaBool and MetaString have no children.
      },
      static_cast<MetaVariant&>(value));
}

bool any_inline(const Blocks& blocks, const std::function<bool(const Inline&)>& test) {
  struct Finder : MutVisitor {
    explicit Finder(const std::function<bool(const Inline&)>& test) : test(test) {}
    void visit_block(Block& block) override {
      if (!found) walk_block(block);
    }
    void visit_inline(Inline& inline_) override {
      // Once found is set, test is not called again. With three sibling inlines and a match on the
      // second, test runs twice and the third visit does nothing. A container is tested before its
      // children.
      found = found || test(inline_);
      if (!found) walk_inline(inline_);
    }
    const std::function<bool(const Inline&)>& test;
    bool found = false;
  } finder(test);
  // The visits only look: no node changes.
  finder.visit_vec_block(const_cast<Blocks&>(blocks));
  // Stays false for an empty list, as no visit takes place.
  return finder.found;
}

}  // namespace velmora::visitor
