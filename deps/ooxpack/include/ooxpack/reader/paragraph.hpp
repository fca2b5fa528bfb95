#pragma once

#include "ooxpack/documents/elements/paragraph.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::paragraph {

// Reads w:p: its properties and its runs, tracked changes, bookmarks,
// comment-range ends, hyperlinks, check-box controls and formulas in document
// order. Runs inside elements it does not know (fields, smart tags, other
// content controls) are read as its own.
documents::elements::paragraph::Paragraph read(xml_reader::EventReader& reader,
                                               const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::paragraph
