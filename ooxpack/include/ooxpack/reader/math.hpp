#pragma once

#include "ooxpack/documents/elements/math.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::math {

// Reads the content of m:oMath back into markup: every event up to the
// element's end tag is written out again, names with their prefixes but
// without namespace declarations, an element without content as one tag
// ending in " />", text and attribute values escaped; and, from the same
// events, into the formula's tree.
documents::elements::math::Math read(xml_reader::EventReader& reader,
                                     const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::math
