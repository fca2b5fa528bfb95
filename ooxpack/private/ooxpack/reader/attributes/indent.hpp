#pragma once

#include "ooxpack/documents/elements/indent.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::attributes::indent {

// "left"/"start", "right"/"end", "firstLine" or "hanging" (the later wins) and
// "leftChars"/"startChars", each a signed 32-bit value; absent ones stay
// absent.
documents::elements::indent::Indent read_indent(const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::attributes::indent
