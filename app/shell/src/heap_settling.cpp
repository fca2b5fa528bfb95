#include "heap_settling.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavlore {

HeapSettling::~HeapSettling() {
  if (source_ != 0) g_source_remove(source_);
}

void HeapSettling::after_work() {
  if (source_ != 0) g_source_remove(source_);
  source_ = g_timeout_add(QUIET_MS, on_quiet, this);
}

// Every arena's free pages go back, not only those at the top of a heap: the
// freed text lies between blocks that stay.
gboolean HeapSettling::on_quiet(gpointer self) {
  static_cast<HeapSettling*>(self)->source_ = 0;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return G_SOURCE_REMOVE;
}

}  // namespace tavlore
