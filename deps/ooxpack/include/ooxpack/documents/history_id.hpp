#pragma once

#include <atomic>
#include <cstdint>

namespace ooxpack::documents::history_id {

// Numbers tracked insertions and deletions as they are built: shared by every
// document of the process, starting at 0, never reset.
extern std::atomic<std::uint64_t> HISTORY_ID;

// Takes the next number.
std::uint64_t next_history_id();

}  // namespace ooxpack::documents::history_id
