#include "mirvel/reader/parts.hpp"

#include <utility>

namespace mirvel::reader {
namespace {

// 160 KB of parts a chunk: large enough that chunks are few, small
// enough that the last one's slack does not matter.
constexpr std::size_t CHUNK_PARTS = 1024;

velmora::CodeBlock* code_block_of(Part& part) {
  if (part.role == Part::Role::Item) return nullptr;
  return std::get_if<velmora::CodeBlock>(&part.block);
}

bool is_empty_paragraph(const Part& part) {
  if (part.role != Part::Role::Block) return false;
  const auto* para = std::get_if<velmora::Para>(&part.block);
  return para != nullptr && para->content.empty();
}

void append_code(Part& to, std::string& next) {
  auto& code = std::get<velmora::CodeBlock>(to.block);
  if (!to.code_lines) {
    code.text = std::move(next);
    to.code_lines = true;
  } else {
    code.text += '\n';
    code.text += next;
  }
}

}  // namespace

Part block_part(velmora::Block block) {
  Part part;
  part.block = std::move(block);
  return part;
}

Part continuation_part(std::uint64_t level, velmora::Block block) {
  Part part = block_part(std::move(block));
  part.role = Part::Role::Continuation;
  part.level = level;
  return part;
}

void PartList::add(Part part) {
  if (last_) {
    // A code line joins the code block before it in the same place; a
    // language line starts a block of its own.
    velmora::CodeBlock* code = code_block_of(part);
    velmora::CodeBlock* last_code = code_block_of(last_->part);
    if (code != nullptr && last_code != nullptr && code->attr->classes.empty() &&
        part.role == last_->part.role && part.quote_depth == last_->part.quote_depth) {
      append_code(last_->part, code->text);
      return;
    }
    if (is_empty_paragraph(part) && is_empty_paragraph(last_->part)) {
      ++last_->repeat;
      return;
    }
    settle(std::move(*last_));
  }
  last_.emplace(Held{std::move(part)});
}

void PartList::settle(Held held) {
  // The first chunk grows as a vector does, so that the few parts of a table
  // cell or a note take little room; the next ones have their full size at
  // once.
  if (chunks_.empty()) {
    chunks_.emplace_back();
  } else if (chunks_.back().size() == CHUNK_PARTS) {
    chunks_.emplace_back().reserve(CHUNK_PARTS);
  }
  chunks_.back().push_back(std::move(held));
}

velmora::Blocks flatten_parts(PartList parts) {
  velmora::Blocks blocks;
  parts.drain([&blocks](Part part) { blocks.push_back(std::move(part.block)); });
  return blocks;
}

}  // namespace mirvel::reader
