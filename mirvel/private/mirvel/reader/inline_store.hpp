#pragma once

// Inlines gathered in order, in blocks of memory mapped apart from the heap,
// each given back to the system as soon as its inlines are moved out. A list
// that grows by moving into one twice as large holds its inlines twice while
// it moves, and a list made at the end from blocks of the heap keeps the
// freed blocks resident: from this store the one list of a long paragraph is
// made while the inlines are held once.

#include <cstddef>
#include <vector>

#include "velmora/ast.hpp"

namespace mirvel::reader {

class InlineStore {
 public:
  InlineStore() = default;
  InlineStore(InlineStore&& other) noexcept;
  InlineStore& operator=(InlineStore&& other) noexcept;
  ~InlineStore();

  void push_back(velmora::Inline inline_);
  std::size_t size() const { return size_; }
  // Appends every inline to `out` in order (`out` should have the room), the
  // store left empty.
  void move_into(velmora::Inlines& out);

 private:
  void release();

  std::vector<velmora::Inline*> blocks_;
  std::size_t size_ = 0;
};

}  // namespace mirvel::reader
