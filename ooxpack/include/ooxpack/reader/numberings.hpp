#pragma once

#include <string_view>

#include "ooxpack/documents/numberings.hpp"

namespace ooxpack::reader::numberings {

// Reads the numbering part: the abstract list definitions with their levels
// and the list instances with their level overrides, in document order.
documents::numberings::Numberings from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::numberings
