#pragma once

#include <vector>

#include "ooxpack/documents/elements/drawing.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::drawing {

// Reads w:drawing into a drawing that names its picture by relationship id
// (the blip's "embed", or failing that its "link") and the picture's name;
// the title and description come from wp:docPr. A drawing without a blip
// (a chart, a shape) has no picture.
documents::elements::drawing::Drawing read(xml_reader::EventReader& reader,
                                           const xml_reader::Attributes& attributes);
// The same, one drawing for each picture: a group of pictures gives every
// one of them, in order, each with the picture's own name and the title and
// description of the drawing. A drawing without a blip gives one drawing
// without a picture.
std::vector<documents::elements::drawing::Drawing> read_all(
    xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::drawing
