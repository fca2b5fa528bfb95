#pragma once

#include "ooxpack/reader/xml_reader.hpp"
#include "ooxpack/types/width_type.hpp"

namespace ooxpack::reader::attributes::width {

// "dxa", "auto" and "pct" by name; any other text is Unsupported.
types::width_type::WidthType width_type_from_str(std::string_view text);

// Attribute "w" as a percentage or a measure with a unit
// (number::parse_qualified_width), or as a decimal number truncated toward
// zero (left at its default, with a warning naming `element`, when it is
// none of these), and attribute "type"; defaults 0 and Auto.
types::width_type::Width read_width(const xml_reader::Attributes& attributes,
                                    std::string_view element);

}  // namespace ooxpack::reader::attributes::width
