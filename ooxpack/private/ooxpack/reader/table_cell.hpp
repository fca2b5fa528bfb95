#pragma once

#include "ooxpack/documents/elements/table_cell.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::table_cell {

// Reads w:tc: its paragraphs and tables, in order, and its width, borders,
// vertical merge, vertical alignment and grid span.
documents::elements::table_cell::TableCell read(xml_reader::EventReader& reader,
                                                const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::table_cell
