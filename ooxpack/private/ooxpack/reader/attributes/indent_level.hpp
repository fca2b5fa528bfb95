#pragma once

#include <cstdint>

#include "ooxpack/reader/xml_reader.hpp"

namespace ooxpack::reader::attributes::indent_level {

// Attribute "ilvl", unsigned; 0 when absent.
std::uint64_t read_indent_level(const xml_reader::Attributes& attributes);

}  // namespace ooxpack::reader::attributes::indent_level
