#pragma once

#include "ooxpack/documents/elements/table.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::table {

// Reads w:tbl: its rows, justification ("start" and "end" read as "left" and
// "right"; TypeError for any but these and "center"), width, indentation and
// grid. Borders and cell margins keep
// their defaults.
documents::elements::table::Table read(xml_reader::EventReader& reader,
                                       const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::table
