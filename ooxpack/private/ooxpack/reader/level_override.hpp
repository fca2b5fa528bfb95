#pragma once

#include "ooxpack/documents/elements/level_override.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::level_override {

// Reads w:lvlOverride: its level (first attribute) and start override; a
// replacement level inside it is not read. Without any attribute the level
// is 0.
documents::elements::level_override::LevelOverride read(xml_reader::EventReader& reader,
                                                        const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::level_override
