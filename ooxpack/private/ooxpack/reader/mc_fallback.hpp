#pragma once

#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::mc_fallback {

// Skips an mc:Fallback element: everything up to the end tag whose local name
// is "Fallback".
void read(xml_reader::EventReader& reader, const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::mc_fallback
