#pragma once

#include "ooxpack/documents/elements/paragraph_property.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::paragraph_property {

// Reads w:pPr: style, indentation, list reference, justification, spacing,
// shading, contextual spacing and borders, wherever they occur inside it (also
// inside its run properties or a change record). An element that takes its
// value from its first attribute but has none is skipped.
documents::elements::paragraph_property::ParagraphProperty read(
    xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::paragraph_property
