#pragma once

#include "ooxpack/documents/elements/shading.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::attributes::shading {

// "val", "color" and "fill" copied as they stand (the last of a name wins).
documents::elements::shading::Shading read_shading(const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::attributes::shading
