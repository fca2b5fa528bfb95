/*
 * Hands out ids that are unique within the process, counting up from 0.
 */
#include "ooxpack/documents/history_id.hpp"

namespace ooxpack::documents::history_id {

std::atomic<std::uint64_t> HISTORY_ID{0};

std::uint64_t next_history_id() {
  // Relaxed order is enough: only the counter itself must be atomic.
  return HISTORY_ID.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace ooxpack::documents::history_id
