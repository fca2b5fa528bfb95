#pragma once

#include <string_view>

#include "ooxpack/documents/styles.hpp"

namespace ooxpack::reader::styles {

// Reads the styles part: the document defaults' run and paragraph properties
// and every style definition, in order.
documents::styles::Styles from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::styles
