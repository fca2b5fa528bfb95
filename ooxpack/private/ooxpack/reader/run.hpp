#pragma once

#include "ooxpack/documents/elements/run.hpp"
#include "ooxpack/reader/field.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::run {

// Reads w:r: its properties and its text, deleted text, tabs, breaks,
// non-breaking and soft hyphens (as U+2011 and U+00AD), symbols (as the
// characters their fonts show), drawings, VML
// pictures (the preview pictures of embedded objects among them) and note
// references, in order. The children are
// recognised only with the prefix "w"; the fallback branch of an
// mc:AlternateContent is skipped, so its preferred branch is read. The text
// of a custom note mark (customMarkFollows="1") is dropped.
documents::elements::run::Run read(xml_reader::EventReader& reader,
                                   const xml_reader::Attributes& attributes);
// The same, with the complex-field characters and instruction texts of the
// run appended to `marks`.
documents::elements::run::Run read_with_fields(xml_reader::EventReader& reader,
                                               const xml_reader::Attributes& attributes,
                                               field::Marks* marks);

}  // namespace ooxpack::reader::run
