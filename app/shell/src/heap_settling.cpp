#include "heap_settling.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "mirvel/pipeline.hpp"

namespace tavlore {

void map_large_blocks_apart() {
#if defined(__GLIBC__)
  // Fixing the size also stops the heap from raising its trimming threshold.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

HeapSettling::~HeapSettling() {
  if (source_ != 0) g_source_remove(source_);
}

void HeapSettling::after_work() {
  if (source_ != 0) g_source_remove(source_);
  source_ = g_timeout_add(QUIET_MS, on_quiet, this);
}

// The library's memory kept for its next conversions goes first, then every
// arena's free pages, not only those at the top of a heap: the freed text lies
// between blocks that stay.
gboolean HeapSettling::on_quiet(gpointer self) {
  static_cast<HeapSettling*>(self)->source_ = 0;
  mirvel::pipeline::release_spare_memory();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return G_SOURCE_REMOVE;
}

}  // namespace tavlore
