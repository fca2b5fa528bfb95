#pragma once

#include "ooxpack/documents/elements/paragraph_borders.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::paragraph_borders {

// Reads w:pBdr: the top, left, bottom and right borders with their type, size
// and colour; every read border has space 0.
documents::elements::paragraph_borders::ParagraphBorders read(
    xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::paragraph_borders
