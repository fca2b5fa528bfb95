/*
 * Gets zero-filled blocks of one fixed size straight from the system and gives them back whole.
 */
#include "mirvel/reader/mapped_store.hpp"

#include <sys/mman.h>

namespace mirvel::reader::mapped_memory {

void* map_block() {
  void* block =
      ::mmap(nullptr, BLOCK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null.
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void unmap_block(void* block) {
  ::munmap(block, BLOCK_BYTES);
}

}  // namespace mirvel::reader::mapped_memory
