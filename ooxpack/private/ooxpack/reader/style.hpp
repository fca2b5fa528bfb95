#pragma once

#include "ooxpack/documents/elements/style.hpp"
#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::style {

// "paragraph", "character", "numbering" and "table"; any other text is
// Unsupported.
types::style_type::StyleType style_type_from_str(std::string_view text);

// Reads w:style: its kind and id from the start tag, then its name, parent,
// next style, run properties and the paragraph properties it knows
// (indentation, justification, spacing, shading, contextual spacing, list
// reference) wherever they occur inside it. An element that takes its value
// from its first attribute but has none is skipped.
documents::elements::style::Style read(xml_reader::EventReader& reader,
                                       const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::style
