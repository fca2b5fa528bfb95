#pragma once

#include "ooxpack/documents/elements/run_property.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::run_property {

// Reads w:rPr: bold, italic, strike, hidden flags, size, colour, highlight,
// underline, vertical alignment, character style and fonts. Only elements with
// the prefix "w" are recognised; an element that takes its value from its
// first attribute but has none is skipped.
documents::elements::run_property::RunProperty read(xml_reader::EventReader& reader,
                                                    const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::run_property
