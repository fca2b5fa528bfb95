#pragma once

#include "ooxpack/documents/elements/hyperlink.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::hyperlink {

// Reads w:hyperlink: its runs and formulas (those of a display block marked
// displayed) in order, wherever they are nested inside it, and its
// relationship id ("id") and anchor from the start tag. The target is left to
// the package read, which resolves the relationship.
documents::elements::hyperlink::Hyperlink read(xml_reader::EventReader& reader,
                                               const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::hyperlink
