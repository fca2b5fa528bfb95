#include "mirvel/reader/inline_store.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace mirvel::reader {
namespace {

using velmora::Inline;

// A block of 1 MiB: small beside a paragraph worth storing this way, and
// far above the few pages a mapping costs.
constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 20;
constexpr std::size_t PER_BLOCK = BLOCK_BYTES / sizeof(Inline);

Inline* map_block() {
  void* block =
      ::mmap(nullptr, BLOCK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return static_cast<Inline*>(block);
}

// Destroys the first `count` inlines of the block and unmaps it.
void unmap_block(Inline* block, std::size_t count) {
  std::destroy_n(block, count);
  ::munmap(block, BLOCK_BYTES);
}

}  // namespace

InlineStore::InlineStore(InlineStore&& other) noexcept
    : blocks_(std::exchange(other.blocks_, {})), size_(std::exchange(other.size_, 0)) {}

InlineStore& InlineStore::operator=(InlineStore&& other) noexcept {
  if (this != &other) {
    release();
    blocks_ = std::exchange(other.blocks_, {});
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

InlineStore::~InlineStore() {
  release();
}

void InlineStore::push_back(Inline inline_) {
  if (size_ == blocks_.size() * PER_BLOCK) {
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(map_block());
  }
  new (blocks_.back() + size_ % PER_BLOCK) Inline(std::move(inline_));
  ++size_;
}

void InlineStore::move_into(velmora::Inlines& out) {
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::size_t count = std::min(PER_BLOCK, size_ - b * PER_BLOCK);
    std::move(blocks_[b], blocks_[b] + count, std::back_inserter(out));
    unmap_block(std::exchange(blocks_[b], nullptr), count);
  }
  blocks_.clear();
  size_ = 0;
}

void InlineStore::release() {
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    // A block already moved out (before a failure) is unmapped.
    if (blocks_[b] != nullptr) unmap_block(blocks_[b], std::min(PER_BLOCK, size_ - b * PER_BLOCK));
  }
  blocks_.clear();
  size_ = 0;
}

}  // namespace mirvel::reader
