#pragma once

// Values gathered in order, the first block's worth on the heap and the rest
// in blocks of memory mapped apart from it, each given back to the system as
// soon as its values are moved out. A list that grows by moving into one
// twice as large holds its values twice while it moves, and a list made at
// the end from blocks of the heap keeps the freed blocks resident: from this
// store the one list of a long paragraph, or of a cell of many paragraphs,
// is made while the values are held once. A store that holds a few values
// takes the room of a small vector and maps nothing.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace mirvel::reader {

namespace mapped_memory {

// A block of 1 MiB: small beside a list worth storing this way, and far
// above the few pages a mapping costs.
inline constexpr std::size_t BLOCK_BYTES = std::size_t{1} << 20;

// A block of BLOCK_BYTES; throws std::bad_alloc when none can be mapped.
void* map_block();
void unmap_block(void* block);

}  // namespace mapped_memory

template <typename T>
class MappedStore {
 public:
  MappedStore() = default;
  MappedStore(MappedStore&& other) noexcept
      : first_(std::exchange(other.first_, {})),
        blocks_(std::exchange(other.blocks_, {})),
        size_(std::exchange(other.size_, 0)) {}
  MappedStore& operator=(MappedStore&& other) noexcept {
    if (this != &other) {
      release();
      first_ = std::exchange(other.first_, {});
      blocks_ = std::exchange(other.blocks_, {});
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  MappedStore(const MappedStore&) = delete;
  MappedStore& operator=(const MappedStore&) = delete;
  ~MappedStore() { release(); }

  void push_back(T value) {
    if (size_ < PER_BLOCK) {
      first_.push_back(std::move(value));
    } else {
      const std::size_t at = (size_ - PER_BLOCK) % PER_BLOCK;
      if (at == 0) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(static_cast<T*>(mapped_memory::map_block()));
      }
      new (blocks_.back() + at) T(std::move(value));
    }
    ++size_;
  }

  std::size_t size() const { return size_; }

  // Appends every value to `out` in order (`out` should have the room), the
  // store left empty.
  void move_into(std::vector<T>& out) {
    std::move(first_.begin(), first_.end(), std::back_inserter(out));
    std::vector<T>().swap(first_);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const std::size_t count = mapped_count(b);
      std::move(blocks_[b], blocks_[b] + count, std::back_inserter(out));
      unmap(std::exchange(blocks_[b], nullptr), count);
    }
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr std::size_t PER_BLOCK = mapped_memory::BLOCK_BYTES / sizeof(T);

  // How many values the mapped block `b` holds.
  std::size_t mapped_count(std::size_t b) const {
    return std::min(PER_BLOCK, size_ - PER_BLOCK - b * PER_BLOCK);
  }

  // Destroys the first `count` values of the block and unmaps it.
  static void unmap(T* block, std::size_t count) {
    std::destroy_n(block, count);
    mapped_memory::unmap_block(block);
  }

  void release() {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      // A block already moved out (before a failure) is unmapped.
      if (blocks_[b] != nullptr) unmap(blocks_[b], mapped_count(b));
    }
    blocks_.clear();
    first_.clear();
    size_ = 0;
  }

  std::vector<T> first_;
  std::vector<T*> blocks_;
  std::size_t size_ = 0;
};

}  // namespace mirvel::reader
