#pragma once

#include "ooxpack/documents/elements/spacing.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::attributes::spacing {

// "before" and "after", signed 32-bit, each optional; nothing else is kept.
documents::elements::spacing::Spacing read_spacing(const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::attributes::spacing
