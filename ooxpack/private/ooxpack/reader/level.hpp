#pragma once

#include "ooxpack/documents/elements/level.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::level {

// Reads w:lvl: its level, start (0 when absent), number format ("decimal"),
// level text, justification ("left"), paragraph style and indentation. The
// suffix is not read. An element that takes its value from its first
// attribute but has none is skipped.
documents::elements::level::Level read(xml_reader::EventReader& reader,
                                       const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::level
