#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "ooxpack/xml_builder.hpp"

namespace ooxpack::documents::history_id {

// Numbers tracked insertions and deletions as they are built: shared by every
// document of the process, starting at 0, never reset.
extern std::atomic<std::uint64_t> HISTORY_ID;

// Takes the next number.
std::uint64_t next_history_id();

// The start tag of a tracked change, `<tag w:id="…" w:author="…" w:date="…">`, numbered with the
// next number: an insertion and a deletion differ only in their tag.
void append_change_start(xml_builder::Buffer& out, std::string_view tag, std::string_view author,
                         std::string_view date);

}  // namespace ooxpack::documents::history_id
