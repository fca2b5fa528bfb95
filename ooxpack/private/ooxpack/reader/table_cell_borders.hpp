#pragma once

#include "ooxpack/documents/elements/table_cell_borders.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::table_cell_borders {

// Reads w:tcBorders: the six positions with their type, size (2 when absent)
// and colour; every read border has space 0.
documents::elements::table_cell_borders::TableCellBorders read(
    xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::table_cell_borders
