#pragma once

// Hands the heap's free memory back to the system once the window's traffic
// has gone quiet. An open of a long document passes tens of megabytes of text
// through the process (the document's runs, their events, the calls that hand
// them to the page); once freed, the allocator keeps most of it in its arenas
// for reuse, scattered between live blocks, so each open left the process
// resident some tens of megabytes higher than the one before.

#include <glib.h>

namespace tavlore {

class HeapSettling {
 public:
  HeapSettling() = default;
  ~HeapSettling();
  HeapSettling(const HeapSettling&) = delete;
  HeapSettling& operator=(const HeapSettling&) = delete;

  // Main thread: the heap is trimmed QUIET_MS after the last call of this,
  // so that a burst of work is trimmed once, after its end.
  void after_work();

  static constexpr guint QUIET_MS = 1000;

 private:
  static gboolean on_quiet(gpointer self);
  guint source_ = 0;
};

}  // namespace tavlore
