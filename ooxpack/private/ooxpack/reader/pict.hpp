#pragma once

#include "ooxpack/documents/elements/drawing.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::pict {

// Reads a VML picture (w:pict) into a drawing that names its image by the
// relationship id of v:imagedata, with the image's title as its name.
documents::elements::drawing::Drawing read_pict(xml_reader::EventReader& reader);

}  // namespace ooxpack::reader::pict
