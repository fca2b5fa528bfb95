#pragma once

#include <string_view>

#include "ooxpack/documents/content_types.hpp"

namespace ooxpack::reader::content_types {

// Reads the content types part: each child of the root maps the value of its
// first attribute to that of its second. Never fails: reading stops quietly
// at malformed XML with what was read so far.
documents::content_types::ContentTypes from_xml(std::string_view bytes);

}  // namespace ooxpack::reader::content_types
