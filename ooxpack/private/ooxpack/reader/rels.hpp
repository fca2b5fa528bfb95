#pragma once

#include <string_view>

#include "ooxpack/documents/rels.hpp"

namespace ooxpack::reader::rels {

// Reads a relationships part: each child of the root is one relationship
// with its "Type", "Id" and "Target" (empty when missing), in document order.
documents::rels::Rels from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::rels
