#pragma once

#include "ooxpack/documents/elements/numbering_property.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::numbering_property {

// Reads w:numPr: the list instance ("numId") and level ("ilvl"), each from its
// element's first attribute, in either order; absent ones stay absent.
documents::elements::numbering_property::NumberingProperty read(
    xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::numbering_property
