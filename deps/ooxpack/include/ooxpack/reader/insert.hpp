#pragma once

#include "ooxpack/documents/elements/insert.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::insert {

// Reads w:ins: its last run (the model holds one), and its author and date.
documents::elements::insert::Insert read(xml_reader::EventReader& reader,
                                         const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::insert
