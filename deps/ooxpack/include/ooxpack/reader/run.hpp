#pragma once

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::run {

// Reads w:r: its properties and its text, deleted text, tabs, breaks,
// drawings, VML pictures and note references, in order. The children are
// recognised only with the prefix "w"; the fallback branch of an
// mc:AlternateContent is skipped, so its preferred branch is read. The text
// of a custom note mark (customMarkFollows="1") is dropped.
documents::elements::run::Run read(xml_reader::EventReader& reader,
                                   const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::run
