#pragma once

#include "ooxpack/documents/elements/table_row.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::table_row {

// Reads w:tr: its cells; row properties are not kept.
documents::elements::table_row::TableRow read(xml_reader::EventReader& reader,
                                              const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::table_row
