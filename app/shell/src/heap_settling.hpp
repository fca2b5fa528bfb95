#pragma once

// Hands the heap's free memory back to the system once the window's traffic
// has gone quiet. An open of a long document passes tens of megabytes of text
// through the process (the document's runs, their events, the calls that hand
// them to the page); once freed, the allocator keeps most of it in its arenas
// for reuse, scattered between live blocks, so each open left the process
// resident some tens of megabytes higher than the one before. The Markdown
// parser, too, keeps up to 64 MiB of a long document's trees for its next
// parse, which stayed resident while small documents followed.

#include <glib.h>

namespace tavlore {

// Called once, before the process's threads start: every block of 128 KiB or
// more is mapped on its own and goes back to the system as soon as it is
// freed. By default the heap raises that size to the largest block freed so
// far (up to 32 MiB), after which a document's text of tens of megabytes was
// carved from a thread's arena; freed there, it stayed resident at the
// arena's top, which trimming gives back for the main arena only.
void map_large_blocks_apart();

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
