#pragma once

#include <string_view>

#include "ooxpack/documents/document.hpp"

namespace ooxpack::reader::document {

// Reads the main document part: every paragraph and table, wherever it stands
// inside the body, in document order. The section properties are not read;
// the document keeps the default ones.
documents::document::Document from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::document
